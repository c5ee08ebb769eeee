#include "sim/ResourceFile.h"
#include "LittleEndianBytes.h"

#include "sim/Text.h"

#include <algorithm>
#include <cstring>

namespace sim {
namespace {

// Layout (all numbers little-endian):
//   8 bytes  magic "MVRSRC01"
//   4 bytes  entry count N
//   N x 12   entries: type (4), id (4), data size (4)
//   data of each entry, back to back in entry order
// Entry types and data:
//   6  string: the text in UTF-16LE, no terminator
//   3  icon, 1 cursor: width, height, hot-spot x, hot-spot y (2 bytes each), then width x height
//      pixels of 4 bytes (0xAARRGGBB as a little-endian number), rows from the top
//   16 version (id 1): the VS_VERSIONINFO block in UTF-16
constexpr char kMagic[8] = {'M', 'V', 'R', 'S', 'R', 'C', '0', '1'};
constexpr uint32_t kTypeCursor = 1;
constexpr uint32_t kTypeIcon = 3;
constexpr uint32_t kTypeString = 6;
constexpr uint32_t kTypeVersion = 16;
constexpr size_t kResourceHeaderSize = 12;
constexpr size_t kResourceEntrySize = 12;
static_assert(sizeof(kMagic) == 8, "magic size");
// The table is read this many entries at a time: however many a file states, walking them takes
// one buffer of this size.
constexpr uint32_t kEntriesPerRead = 4096;
// A version block states its length in 16 bits: what its entry holds beyond that is never read.
constexpr uint64_t kLongestVersionBlock = 0xFFFF;

uint16_t get16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

uint32_t get32(const uint8_t* at)
{
    return at[0] | (at[1] << 8) | (at[2] << 16) | (uint32_t(at[3]) << 24);
}

std::vector<uint8_t> encodeImage(const ResourceFile::Image& image)
{
    std::vector<uint8_t> out;
    put16(out, image.width);
    put16(out, image.height);
    put16(out, image.hotspotX);
    put16(out, image.hotspotY);
    for (uint32_t pixel : image.pixels)
        put32(out, pixel);
    return out;
}

// Where an entry's data lies in the file, as its table states it.
struct Located {
    uint32_t type = 0;
    uint32_t id = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
};

// An icon or cursor entry: its 8-byte header first, so that a size its pixels do not fill is
// refused before they are read.
std::optional<ResourceFile::Image> readImage(const ResourceFile::RangeReader& reader, const Located& entry)
{
    uint8_t head[8];
    if (entry.size < sizeof head || !reader(entry.offset, head, sizeof head))
        return std::nullopt;
    ResourceFile::Image image;
    image.width = get16(head);
    image.height = get16(head + 2);
    image.hotspotX = get16(head + 4);
    image.hotspotY = get16(head + 6);
    const size_t count = size_t{image.width} * image.height;
    if (entry.size != sizeof head + uint64_t{count} * 4)
        return std::nullopt;
    image.pixels.resize(count);
    auto* bytes = reinterpret_cast<uint8_t*>(image.pixels.data());
    if (count && !reader(entry.offset + sizeof head, bytes, count * 4))
        return std::nullopt;
    for (size_t i = 0; i < count; ++i)
        image.pixels[i] = get32(bytes + i * 4);
    return image;
}

std::optional<std::vector<uint8_t>> readData(const ResourceFile::RangeReader& reader, uint64_t offset, uint64_t size)
{
    std::vector<uint8_t> data(static_cast<size_t>(size));
    if (size && !reader(offset, data.data(), data.size()))
        return std::nullopt;
    return data;
}

struct Entry {
    uint32_t type;
    uint32_t id;
    std::vector<uint8_t> data;
};

} // namespace

ResourceFile::Image ResourceFile::solidImage(uint16_t size, uint32_t argb)
{
    Image image;
    image.width = size;
    image.height = size;
    image.pixels.assign(size_t{size} * size, argb);
    return image;
}

const std::wstring* ResourceFile::string(uint32_t id) const
{
    const auto found = strings_.find(id);
    return found == strings_.end() ? nullptr : &found->second;
}

const ResourceFile::Image* ResourceFile::icon(uint32_t id) const
{
    const auto found = icons_.find(id);
    return found == icons_.end() ? nullptr : &found->second;
}

const ResourceFile::Image* ResourceFile::cursor(uint32_t id) const
{
    const auto found = cursors_.find(id);
    return found == cursors_.end() ? nullptr : &found->second;
}

std::vector<uint8_t> ResourceFile::bytes() const
{
    std::vector<Entry> entries;
    for (const auto& [id, text] : strings_)
        entries.push_back({kTypeString, id, toUtf16le(text)});
    for (const auto& [id, image] : icons_)
        entries.push_back({kTypeIcon, id, encodeImage(image)});
    for (const auto& [id, image] : cursors_)
        entries.push_back({kTypeCursor, id, encodeImage(image)});
    if (version_)
        entries.push_back({kTypeVersion, 1, version_->encode(2)});

    std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
    put32(out, static_cast<uint32_t>(entries.size()));
    for (const Entry& entry : entries) {
        put32(out, entry.type);
        put32(out, entry.id);
        put32(out, static_cast<uint32_t>(entry.data.size()));
    }
    for (const Entry& entry : entries)
        out.insert(out.end(), entry.data.begin(), entry.data.end());
    return out;
}

std::optional<ResourceFile> ResourceFile::parse(const std::vector<uint8_t>& bytes)
{
    return read(
        bytes.size(),
        [&bytes](uint64_t offset, uint8_t* into, size_t count) {
            if (offset > bytes.size() || count > bytes.size() - offset)
                return false;
            std::memcpy(into, bytes.data() + offset, count);
            return true;
        },
        Keep::Everything);
}

std::optional<ResourceFile> ResourceFile::read(uint64_t size, const RangeReader& reader, Keep keep)
{
    uint8_t head[kResourceHeaderSize];
    if (size < kResourceHeaderSize || !reader(0, head, sizeof head) || std::memcmp(head, kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    const uint32_t count = get32(head + 8);
    if (count > (size - kResourceHeaderSize) / kResourceEntrySize)
        return std::nullopt;

    ResourceFile file;
    // Keeps one entry's resource; false when it is damaged.
    auto take = [&](const Located& entry) {
        switch (entry.type) {
        case kTypeString: {
            const auto data = readData(reader, entry.offset, entry.size);
            if (!data)
                return false;
            file.strings_[entry.id] = fromUtf16le(data->data(), data->size());
            return true;
        }
        case kTypeIcon:
        case kTypeCursor: {
            auto image = readImage(reader, entry);
            if (!image)
                return false;
            (entry.type == kTypeIcon ? file.icons_ : file.cursors_)[entry.id] = std::move(*image);
            return true;
        }
        case kTypeVersion: {
            const auto data = readData(reader, entry.offset, std::min(entry.size, kLongestVersionBlock));
            auto version = data ? VersionInfo::decode(data->data(), data->size(), 2) : std::nullopt;
            if (!version)
                return false;
            file.version_ = std::move(*version);
            return true;
        }
        default:
            return true; // types this machine does not read are skipped, as Windows ignores unknown types
        }
    };

    // Only the entries kept are read; of the icons that is the lowest id, and of ids or version
    // entries given twice the later one, as a whole read keeps them.
    std::optional<Located> chosen;
    std::vector<uint8_t> table;
    uint64_t data = kResourceHeaderSize + uint64_t{count} * kResourceEntrySize;
    for (uint32_t first = 0; first < count; first += kEntriesPerRead) {
        const uint32_t entries = std::min(kEntriesPerRead, count - first);
        table.resize(size_t{entries} * kResourceEntrySize);
        if (!reader(kResourceHeaderSize + uint64_t{first} * kResourceEntrySize, table.data(), table.size()))
            return std::nullopt;
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t* at = table.data() + size_t{i} * kResourceEntrySize;
            const Located entry{get32(at), get32(at + 4), data, get32(at + 8)};
            if (entry.size > size - data)
                return std::nullopt;
            data += entry.size;
            switch (keep) {
            case Keep::Everything:
                if (!take(entry))
                    return std::nullopt;
                break;
            case Keep::FirstIcon:
                if (entry.type == kTypeIcon && (!chosen || entry.id <= chosen->id))
                    chosen = entry;
                break;
            case Keep::Version:
                if (entry.type == kTypeVersion)
                    chosen = entry;
                break;
            }
        }
    }
    if (chosen && !take(*chosen))
        return std::nullopt;
    return file;
}

} // namespace sim
