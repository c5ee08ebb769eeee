// File mappings backed by the page file: named sections shared with the machine's other
// processes, and their views.
#include "SharedSegment.h"
#include "strings/AnsiText.h"

#include "kernel/Kernel.h"

#include <sim/Text.h>

#include <sys/mman.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace win32::memory {
namespace {

constexpr uint64_t kAllocationGranularity = 0x10000;

// A section: what every handle and view of one file mapping share within this process.
class SectionObject : public kernel::Object {
public:
    explicit SectionObject(std::shared_ptr<SharedSegment> segment) : segment(std::move(segment)) {}
    const std::shared_ptr<SharedSegment> segment;
};

// One handle to a section, with the access it was opened for.
class SectionHandle : public kernel::Object {
public:
    SectionHandle(std::shared_ptr<SectionObject> section, DWORD access) : section(std::move(section)), access(access)
    {
    }
    const std::shared_ptr<SectionObject> section;
    const DWORD access;
};

struct View {
    size_t length;
    std::shared_ptr<SharedSegment> segment; // a view keeps its section alive, as on Windows
};

std::mutex& viewsMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::map<uintptr_t, View>& views()
{
    static auto* table = new std::map<uintptr_t, View>;
    return *table;
}

// The view that contains the address, or views().end().
std::map<uintptr_t, View>::iterator viewContaining(const void* address)
{
    const auto value = reinterpret_cast<uintptr_t>(address);
    auto after = views().upper_bound(value);
    if (after == views().begin())
        return views().end();
    auto view = std::prev(after);
    return value < view->first + view->second.length ? view : views().end();
}

bool isWritable(DWORD protect)
{
    return protect == PAGE_READWRITE || protect == PAGE_EXECUTE_READWRITE;
}

bool isValidProtection(DWORD protect)
{
    switch (protect) {
    case PAGE_READONLY:
    case PAGE_READWRITE:
    case PAGE_WRITECOPY:
    case PAGE_EXECUTE_READ:
    case PAGE_EXECUTE_READWRITE:
    case PAGE_EXECUTE_WRITECOPY:
        return true;
    default:
        return false;
    }
}

// What a handle made by CreateFileMappingW may do with a section of that protection.
DWORD accessForProtection(DWORD protect)
{
    DWORD access = SECTION_QUERY | SECTION_MAP_READ;
    if (isWritable(protect))
        access |= SECTION_MAP_WRITE;
    if (protect & (PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY))
        access |= SECTION_MAP_EXECUTE;
    return access;
}

HANDLE addSectionHandle(std::shared_ptr<SectionObject> section, DWORD access)
{
    return kernel::addHandle(std::make_shared<SectionHandle>(std::move(section), access));
}

// Names the section in this process's table of named objects; another thread may have named
// the same section first, which is then the one to use.
std::shared_ptr<SectionObject> nameSection(const std::wstring& name, std::shared_ptr<SectionObject> section)
{
    return std::dynamic_pointer_cast<SectionObject>(kernel::findOrAddNamed(name, section));
}

// The section a name stands for: the one this process already has under that name, or the
// segment `open` gives, named so. Null, with the last error set, when there is none.
template <class Open>
std::shared_ptr<SectionObject> sectionNamed(const std::wstring& name, Open open, bool& existed)
{
    if (auto named = kernel::findNamed(name)) {
        auto section = std::dynamic_pointer_cast<SectionObject>(named);
        if (!section)
            SetLastError(ERROR_INVALID_HANDLE); // the name belongs to an object of another kind
        existed = true;
        return section;
    }
    SharedSegment::Result opened = open();
    if (!opened.segment) {
        SetLastError(opened.error);
        return nullptr;
    }
    auto section = nameSection(name, std::make_shared<SectionObject>(opened.segment));
    if (!section)
        SetLastError(ERROR_INVALID_HANDLE);
    existed = opened.existed;
    return section;
}

} // namespace
} // namespace win32::memory

using namespace win32;
using namespace win32::memory;
using win32::strings::wideOrEmpty;

HANDLE WINAPI CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maximumSizeHigh,
                                 DWORD maximumSizeLow, LPCWSTR name)
{
    if (file != INVALID_HANDLE_VALUE) {
        // Only sections backed by the page file exist on this machine.
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const DWORD pageProtection = protect & 0xFF;
    const uint64_t size = (uint64_t{maximumSizeHigh} << 32) | maximumSizeLow;
    if (!isValidProtection(pageProtection) || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const DWORD access = accessForProtection(pageProtection);
    if (!name || !*name) {
        SharedSegment::Result created = SharedSegment::createAnonymous(size, pageProtection);
        if (!created.segment) {
            SetLastError(created.error);
            return nullptr;
        }
        HANDLE handle = addSectionHandle(std::make_shared<SectionObject>(created.segment), access);
        SetLastError(ERROR_SUCCESS);
        return handle;
    }

    bool existed = false;
    const auto section = sectionNamed(
        name, [&] { return SharedSegment::openOrCreate(name, size, pageProtection); }, existed);
    if (!section)
        return nullptr;
    HANDLE handle = addSectionHandle(section, access);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

HANDLE WINAPI CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD maximumSizeHigh,
                                 DWORD maximumSizeLow, LPCSTR name)
{
    const std::wstring wide = wideOrEmpty(name);
    return CreateFileMappingW(file, attributes, protect, maximumSizeHigh, maximumSizeLow,
                              name ? wide.c_str() : nullptr);
}

HANDLE WINAPI OpenFileMappingW(DWORD access, BOOL, LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool existed = false;
    const auto section = sectionNamed(name, [&] { return SharedSegment::open(name); }, existed);
    return section ? addSectionHandle(section, access) : nullptr;
}

HANDLE WINAPI OpenFileMappingA(DWORD access, BOOL inherit, LPCSTR name)
{
    const std::wstring wide = wideOrEmpty(name);
    return OpenFileMappingW(access, inherit, name ? wide.c_str() : nullptr);
}

LPVOID WINAPI MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes)
{
    auto handle = kernel::objectAs<SectionHandle>(mapping);
    if (!handle) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const std::shared_ptr<SharedSegment>& segment = handle->section->segment;
    const bool copyOnWrite = access == FILE_MAP_COPY;
    const bool write = (access & FILE_MAP_WRITE) != 0;
    const bool read = copyOnWrite || write || (access & FILE_MAP_READ) != 0;
    if (!read) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool handleAllows = (handle->access & (write ? SECTION_MAP_WRITE : SECTION_MAP_READ)) != 0;
    if (!handleAllows || (write && !isWritable(segment->protect()))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const uint64_t offset = (uint64_t{offsetHigh} << 32) | offsetLow;
    if (offset % kAllocationGranularity != 0) {
        SetLastError(ERROR_MAPPED_ALIGNMENT);
        return nullptr;
    }
    if (offset >= segment->size() || bytes > segment->size() - offset) {
        // A view cannot reach past the end of its section.
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const size_t length = bytes ? bytes : static_cast<size_t>(segment->size() - offset);
    void* base = mmap(nullptr, length, write || copyOnWrite ? PROT_READ | PROT_WRITE : PROT_READ,
                      copyOnWrite ? MAP_PRIVATE : MAP_SHARED, segment->descriptor(),
                      static_cast<off_t>(SharedSegment::kDataOffset + offset));
    if (base == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard guard(viewsMutex());
    views()[reinterpret_cast<uintptr_t>(base)] = View{length, segment};
    return base;
}

BOOL WINAPI UnmapViewOfFile(LPCVOID baseAddress)
{
    std::shared_ptr<SharedSegment> released; // let go after the table's lock
    {
        std::lock_guard guard(viewsMutex());
        auto view = viewContaining(baseAddress);
        if (view == views().end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        munmap(reinterpret_cast<void*>(view->first), view->second.length);
        released = std::move(view->second.segment);
        views().erase(view);
    }
    return TRUE;
}

BOOL WINAPI FlushViewOfFile(LPCVOID baseAddress, SIZE_T bytes)
{
    std::lock_guard guard(viewsMutex());
    auto view = viewContaining(baseAddress);
    if (view == views().end()) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    const auto address = reinterpret_cast<uintptr_t>(baseAddress);
    const uintptr_t end = view->first + view->second.length;
    if (bytes == 0 || bytes > end - address)
        bytes = end - address;
    const auto pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t pageStart = address - address % pageSize;
    if (msync(reinterpret_cast<void*>(pageStart), address + bytes - pageStart, MS_SYNC) != 0) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    return TRUE;
}
