/*
 * Walks a .res file header by header. Each header's two leading sizes bound its type field, its
 * name field and a fixed tail; the data follows the header, and the next header starts at the next
 * four-byte boundary. readName moves one shared cursor, so the name is read from where the type
 * ended.
 */
#include "ResFileReader.h"

namespace resources {
namespace {

// The language is the 16-bit value six bytes into this tail.
constexpr size_t kFixedHeaderTail = 16; // DataVersion, MemoryFlags, LanguageId, Version, Characteristics

size_t alignedTo4(size_t offset)
{
    // Rounds up to a multiple of four, e.g. 13 becomes 16 and 16 stays 16.
    return (offset + 3) & ~size_t{3};
}

// A type or name field: 0xFFFF and a number, or a zero-terminated UTF-16 text.
std::optional<ResourceName> readName(const std::vector<uint8_t>& bytes, size_t& at, size_t end)
{
    if (at + 2 > end)
        return std::nullopt;
    ResourceName name;
    if (read16(&bytes[at]) == 0xFFFF) {
        if (at + 4 > end)
            return std::nullopt;
        name.number = read16(&bytes[at + 2]);
        at += 4;
        return name;
    }
    for (; at + 2 <= end; at += 2) {
        const char16_t c = read16(&bytes[at]);
        if (c == 0) {
            at += 2;
            return name;
        }
        name.text += c;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::vector<ResourceEntry>> readResFile(const std::vector<uint8_t>& bytes)
{
    std::vector<ResourceEntry> entries;
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 8)
            return std::nullopt;
        const size_t dataSize = read32(&bytes[at]);
        const size_t headerSize = read32(&bytes[at + 4]);
        // The sizes are compared with what remains rather than added to the offset, so no sum can
        // overflow; a header under 8 bytes cannot even hold its two sizes.
        if (headerSize < 8 || headerSize > bytes.size() - at || dataSize > bytes.size() - at - headerSize)
            return std::nullopt;
        const size_t headerEnd = at + headerSize;
        size_t field = at + 8;
        auto type = readName(bytes, field, headerEnd);
        auto name = type ? readName(bytes, field, headerEnd) : std::nullopt;
        field = alignedTo4(field);
        if (!name || field + kFixedHeaderTail > headerEnd)
            return std::nullopt;
        ResourceEntry entry{std::move(*type), std::move(*name), read16(&bytes[field + 6]), {}};
        entry.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(headerEnd),
                          bytes.begin() + static_cast<std::ptrdiff_t>(headerEnd + dataSize));
        // Any entry with no data, type 0 and name 0 is skipped, wherever in the file it stands.
        const bool emptyLeader = dataSize == 0 && entry.type.is(0) && entry.name.is(0);
        if (!emptyLeader)
            entries.push_back(std::move(entry));
        at = alignedTo4(headerEnd + dataSize);
    }
    return entries;
}

} // namespace resources
