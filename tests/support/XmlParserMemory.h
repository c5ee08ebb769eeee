#pragma once
// What the XML library holds while a reader runs: its allocations are counted (through the
// library's own memory hooks), so a test measures a parse's memory in bytes, whatever else the
// host runs beside it. A reader's own copy of the file's bytes is not among them.
#include <pugixml.hpp>

#include <cstddef>
#include <string>

namespace test {

// Counts the library's allocations for its lifetime; one at a time.
class XmlParserMemory {
public:
    XmlParserMemory();
    ~XmlParserMemory();
    XmlParserMemory(const XmlParserMemory&) = delete;
    XmlParserMemory& operator=(const XmlParserMemory&) = delete;

    // The most the library held at once since it was made, beyond what it held then.
    size_t peak() const;

private:
    pugi::allocation_function allocate_;
    pugi::deallocation_function deallocate_;
};

// A well-formed document of `bytes` bytes, wide rather than deep: `open`, then empty elements
// "<a/>" (the most nodes a byte can buy), then `close`.
std::string wideXml(const std::string& open, const std::string& close, size_t bytes);

// Sixteen megabytes, the largest file a settings reader reads at all.
inline constexpr size_t kLargestSettingsFile = 16 * 1024 * 1024;

} // namespace test
