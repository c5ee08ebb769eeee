#include "sim/FileSecurity.h"

#include "HostFile.h"
#include "LittleEndianBytes.h"


#include <algorithm>
#include <cwctype>
#include <iomanip>
#include <sstream>
#include <system_error>

namespace sim {
namespace {

// FNV-1a over the UTF-16 code units: record names of a fixed length for paths of any length.
uint64_t pathHash(std::wstring_view lower)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (wchar_t unit : lower) {
        for (int shift = 0; shift < 16; shift += 8) {
            hash ^= (static_cast<uint32_t>(unit) >> shift) & 0xFF;
            hash *= 0x100000001b3ull;
        }
    }
    return hash;
}

std::wstring lowered(std::wstring_view path)
{
    std::wstring lower(path);
    for (wchar_t& unit : lower)
        unit = static_cast<wchar_t>(std::towlower(unit));
    return lower;
}

// A record: the path's length in UTF-16 units (4 bytes), the path in UTF-16LE, the descriptor.
std::vector<uint8_t> record(std::wstring_view lower, const std::vector<uint8_t>& descriptor)
{
    std::vector<uint8_t> bytes;
    put32(bytes, static_cast<uint32_t>(lower.size()));
    for (wchar_t unit : lower)
        put16(bytes, static_cast<uint16_t>(unit));
    bytes.insert(bytes.end(), descriptor.begin(), descriptor.end());
    return bytes;
}

} // namespace

FileSecurity::FileSecurity(Machine& machine)
    : folder_(machine.root() / "file-security")
{
}

std::vector<uint8_t> FileSecurity::userSid() const
{
    // The user the processes of the machine's user carry in their access tokens.
    const uint32_t parts[] = {21, 3623811015u, 3361044348u, 30300820u, 1001};
    std::vector<uint8_t> sid{1, static_cast<uint8_t>(std::size(parts)), 0, 0, 0, 0, 0, 5};
    for (uint32_t part : parts)
        put32(sid, part);
    return sid;
}

std::filesystem::path FileSecurity::recordOf(std::wstring_view path) const
{
    std::ostringstream name;
    name << std::hex << std::setw(16) << std::setfill('0') << pathHash(lowered(path));
    return folder_ / name.str();
}

std::optional<std::vector<uint8_t>> FileSecurity::descriptor(std::wstring_view path) const
{
    std::lock_guard lock(mutex_);
    const std::optional<std::vector<uint8_t>> bytes = readWholeFile(recordOf(path));
    if (!bytes || bytes->size() < 4)
        return std::nullopt;
    const std::wstring lower = lowered(path);
    const std::vector<uint8_t> expected = record(lower, {});
    // Another path of the same hash is not this one's.
    if (bytes->size() < expected.size() || !std::equal(expected.begin(), expected.end(), bytes->begin()))
        return std::nullopt;
    return std::vector<uint8_t>(bytes->begin() + static_cast<ptrdiff_t>(expected.size()), bytes->end());
}

bool FileSecurity::setDescriptor(std::wstring_view path, const std::vector<uint8_t>& descriptor)
{
    std::lock_guard lock(mutex_);
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    return writeFileAtomically(recordOf(path), record(lowered(path), descriptor));
}

void FileSecurity::forget(std::wstring_view path)
{
    std::lock_guard lock(mutex_);
    std::error_code error;
    std::filesystem::remove(recordOf(path), error);
}

} // namespace sim
