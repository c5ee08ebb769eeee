#include "sim/ResourceFile.h"
#include "LittleEndianBytes.h"

#include "sim/Text.h"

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
constexpr size_t kEntrySize = 12;
static_assert(sizeof(kMagic) == 8, "magic size");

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

std::optional<ResourceFile::Image> decodeImage(const uint8_t* data, size_t size)
{
    if (size < 8)
        return std::nullopt;
    ResourceFile::Image image;
    image.width = get16(data);
    image.height = get16(data + 2);
    image.hotspotX = get16(data + 4);
    image.hotspotY = get16(data + 6);
    const size_t count = size_t{image.width} * image.height;
    if (size != 8 + count * 4)
        return std::nullopt;
    image.pixels.resize(count);
    for (size_t i = 0; i < count; ++i)
        image.pixels[i] = get32(data + 8 + i * 4);
    return image;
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
    if (bytes.size() < 12 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    const uint32_t count = get32(bytes.data() + 8);
    if (count > (bytes.size() - 12) / kEntrySize)
        return std::nullopt;
    size_t data = 12 + size_t{count} * kEntrySize;
    ResourceFile file;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = bytes.data() + 12 + size_t{i} * kEntrySize;
        const uint32_t type = get32(entry);
        const uint32_t id = get32(entry + 4);
        const size_t size = get32(entry + 8);
        if (size > bytes.size() - data)
            return std::nullopt;
        const uint8_t* at = bytes.data() + data;
        switch (type) {
        case kTypeString:
            file.strings_[id] = fromUtf16le(at, size);
            break;
        case kTypeIcon:
        case kTypeCursor: {
            auto image = decodeImage(at, size);
            if (!image)
                return std::nullopt;
            (type == kTypeIcon ? file.icons_ : file.cursors_)[id] = std::move(*image);
            break;
        }
        case kTypeVersion: {
            auto version = VersionInfo::decode(at, size, 2);
            if (!version)
                return std::nullopt;
            file.version_ = std::move(*version);
            break;
        }
        default:
            break; // types this machine does not read are skipped, as Windows ignores unknown types
        }
        data += size;
    }
    return file;
}

} // namespace sim
