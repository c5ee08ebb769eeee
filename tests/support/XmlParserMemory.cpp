#include "XmlParserMemory.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace test {
namespace {

// The library's own functions are malloc and free, so a block it took before the count began is
// freed here as well, and one taken during the count after it ends.
struct Counts {
    std::mutex lock;
    std::unordered_map<void*, size_t> sizes;
    size_t held = 0;
    size_t peak = 0;
};

Counts& counts()
{
    static Counts instance;
    return instance;
}

void* countedAllocate(size_t size)
{
    void* block = std::malloc(size);
    if (block != nullptr) {
        Counts& c = counts();
        std::lock_guard guard(c.lock);
        c.sizes[block] = size;
        c.held += size;
        c.peak = std::max(c.peak, c.held);
    }
    return block;
}

void countedDeallocate(void* block)
{
    {
        Counts& c = counts();
        std::lock_guard guard(c.lock);
        const auto found = c.sizes.find(block);
        if (found != c.sizes.end()) {
            c.held -= found->second;
            c.sizes.erase(found);
        }
    }
    std::free(block);
}

} // namespace

XmlParserMemory::XmlParserMemory()
    : allocate_(pugi::get_memory_allocation_function()), deallocate_(pugi::get_memory_deallocation_function())
{
    {
        std::lock_guard guard(counts().lock);
        counts().sizes.clear();
        counts().held = 0;
        counts().peak = 0;
    }
    pugi::set_memory_management_functions(&countedAllocate, &countedDeallocate);
}

XmlParserMemory::~XmlParserMemory()
{
    pugi::set_memory_management_functions(allocate_, deallocate_);
}

size_t XmlParserMemory::peak() const
{
    std::lock_guard guard(counts().lock);
    return counts().peak;
}

std::string wideXml(const std::string& open, const std::string& close, size_t bytes)
{
    std::string text = open;
    const size_t room = bytes - open.size() - close.size();
    text.reserve(bytes);
    for (size_t at = 0; at + 4 <= room; at += 4)
        text += "<a/>";
    text.append(room % 4, ' ');
    return text + close;
}

} // namespace test
