#include "ProgramFiles.h"

#include <sim/Disk.h>
#include <sim/Machine.h>

#include <algorithm>
#include <cstddef>
#include <fstream>

namespace test {
namespace {

// The resource format's header: its 8-byte magic, then the entry count; 12-byte entries follow.
constexpr size_t kCountAt = 8;
constexpr size_t kTableAt = 12;
constexpr size_t kEntrySize = 12;
// An entry type the machine does not read (RT_RCDATA), standing for the program's code.
constexpr uint32_t kCodeType = 10;

uint32_t get32(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (uint32_t(bytes[at + 3]) << 24);
}

void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

bool writeProgramFile(const std::wstring& path, const sim::ResourceFile& resources, uint64_t codeBytes)
{
    const std::vector<uint8_t> bytes = resources.bytes();
    const uint32_t count = get32(bytes, kCountAt);
    const size_t dataAt = kTableAt + count * kEntrySize;
    // The code's entry goes first, and with it the code before every resource's data; entries
    // state 32-bit sizes, so a larger code is made of several.
    std::vector<uint32_t> codeEntries;
    for (uint64_t left = codeBytes; left > 0;) {
        const auto part = static_cast<uint32_t>(std::min<uint64_t>(left, 0xFFFFFFFFu));
        codeEntries.push_back(part);
        left -= part;
    }
    std::vector<uint8_t> head(bytes.begin(), bytes.begin() + kTableAt);
    put32(head, kCountAt, count + static_cast<uint32_t>(codeEntries.size()));
    for (const uint32_t size : codeEntries) {
        head.resize(head.size() + kEntrySize);
        put32(head, head.size() - kEntrySize, kCodeType);
        put32(head, head.size() - kEntrySize + 4, 1);
        put32(head, head.size() - kEntrySize + 8, size);
    }
    head.insert(head.end(), bytes.begin() + kTableAt, bytes.begin() + static_cast<std::ptrdiff_t>(dataAt));
    return writeFileAt(path, 0, head) &&
           writeFileAt(path, head.size() + codeBytes, std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(dataAt), bytes.end()));
}

sim::ResourceFile programResources(uint16_t iconSize, uint32_t iconColor, const std::wstring& description)
{
    sim::ResourceFile resources;
    resources.addIcon(1, sim::ResourceFile::solidImage(iconSize, iconColor));
    sim::VersionInfo version;
    version.fileVersion = 0x0001000200030004;
    version.tables.push_back({0x0409, 1200, {{L"FileDescription", description}, {L"FileVersion", L"1.2.3.4"}}});
    resources.setVersion(version);
    return resources;
}

bool writeFileAt(const std::wstring& path, uint64_t offset, const std::vector<uint8_t>& bytes)
{
    auto& disk = sim::Machine::current().component<sim::Disk>();
    if (!disk.exists(path) && !disk.writeFile(path, {}))
        return false;
    const auto host = disk.hostPath(path);
    if (!host)
        return false;
    std::fstream file(*host, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file.flush());
}

} // namespace test
