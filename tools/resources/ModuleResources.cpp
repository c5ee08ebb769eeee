/*
 * Decodes a module's compiled resource entries and rebuilds them as a sim::ResourceFile.
 * moduleFile first adds every string gathered by stringTable. For each numbered icon group, it
 * then calls iconGroup, which resolves the group's image ids to icon entries and decodes each one
 * as a 32-bit bitmap or, through libpng, as a PNG. Version blocks are decoded and all other types
 * are ignored. Any failure returns nullopt and leaves a message in the caller's error string.
 */
#include "ModuleResources.h"

#include <sim/Text.h>

#include <png.h>

#include <algorithm>
#include <cstring>

namespace resources {
namespace {

constexpr size_t kStringsPerBlock = 16;
// The group header holds reserved, type and count words, and each 14-byte entry ends with the
// image's id at offset 12.
constexpr size_t kGroupHeaderSize = 6;
constexpr size_t kGroupEntrySize = 14;
constexpr size_t kBitmapHeaderSize = 40;
constexpr uint16_t kStandardIconSize = 32;

// Returns the first entry whose type and name match, or nullptr.
const ResourceEntry* find(const std::vector<ResourceEntry>& entries, uint16_t type, uint16_t id)
{
    for (const ResourceEntry& entry : entries) {
        if (entry.type.is(type) && entry.name.is(id))
            return &entry;
    }
    return nullptr;
}

constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// A PNG-compressed icon image, as Windows keeps the large ones.
std::optional<sim::ResourceFile::Image> decodePngIconImage(const std::vector<uint8_t>& data, std::string& error)
{
    // libpng's simplified API needs a zeroed png_image with version set, and png_image_free
    // releases what begin_read allocated when reading stops early.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data.data(), data.size()) || png.width == 0 || png.width > 256 ||
        png.height == 0 || png.height > 256) {
        png_image_free(&png);
        error = "an icon image that is no PNG image of 1 to 256 pixels";
        return std::nullopt;
    }
    png.format = PNG_FORMAT_BGRA; // B, G, R, A in memory: 0xAARRGGBB, as the bitmaps give
    sim::ResourceFile::Image image;
    image.width = static_cast<uint16_t>(png.width);
    image.height = static_cast<uint16_t>(png.height);
    image.pixels.resize(size_t{png.width} * png.height);
    // With BGRA the buffer has 4 bytes per pixel, and the row stride 0 below asks for rows packed
    // at that width.
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&png);
        error = "a damaged PNG icon image";
        return std::nullopt;
    }
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = read32(&bytes[i * 4]);
    return image;
}

// A 32-bit icon image: BITMAPINFOHEADER with the doubled height, bottom-up BGRA rows, then the
// AND mask (ignored: the alpha channel says the same); or a PNG image.
std::optional<sim::ResourceFile::Image> decodeIconImage(const std::vector<uint8_t>& data, std::string& error)
{
    if (data.size() >= sizeof kPngSignature && std::memcmp(data.data(), kPngSignature, sizeof kPngSignature) == 0)
        return decodePngIconImage(data, error);
    // The first field of a BITMAPINFOHEADER is its own size, 40.
    if (data.size() < kBitmapHeaderSize || read32(data.data()) != kBitmapHeaderSize) {
        error = "an icon image that is neither a bitmap nor a PNG image";
        return std::nullopt;
    }
    const uint32_t width = read32(&data[4]);
    // The stored height covers both the colour rows and the AND mask, so a 32-pixel icon stores
    // 64.
    const uint32_t height = read32(&data[8]) / 2;
    const uint16_t bits = read16(&data[14]);
    const uint32_t compression = read32(&data[16]);
    if (bits != 32 || compression != 0 || width == 0 || width > 256 || height == 0 || height > 256) {
        error = "an icon image that is not a 32-bit image of 1 to 256 pixels";
        return std::nullopt;
    }
    const size_t pixelBytes = size_t{width} * height * 4;
    // data.size() is at least 40 here, so the subtraction cannot wrap.
    if (data.size() - kBitmapHeaderSize < pixelBytes) {
        error = "a truncated icon image";
        return std::nullopt;
    }
    sim::ResourceFile::Image image;
    image.width = static_cast<uint16_t>(width);
    image.height = static_cast<uint16_t>(height);
    image.pixels.resize(size_t{width} * height);
    for (size_t y = 0; y < height; ++y) {
        // Rows are stored bottom-up. With width and height 32, y 0 reads the last stored row, at
        // offset 40 + 31 * 128 = 4008.
        const uint8_t* row = &data[kBitmapHeaderSize + (height - 1 - y) * width * 4];
        for (size_t x = 0; x < width; ++x)
            image.pixels[y * width + x] = read32(row + x * 4); // B, G, R, A in memory: 0xAARRGGBB
    }
    return image;
}

} // namespace

std::optional<std::map<uint32_t, std::wstring>> stringTable(const std::vector<ResourceEntry>& entries,
                                                            std::string& error)
{
    std::map<uint32_t, std::wstring> strings;
    for (const ResourceEntry& entry : entries) {
        if (!entry.type.is(kTypeString))
            continue;
        // Block 0 is rejected because its first id, (0 - 1) * 16, would wrap.
        if (!entry.name.number || *entry.name.number == 0) {
            error = "a string block without a number";
            return std::nullopt;
        }
        // Block n holds the strings (n - 1) * 16 to (n - 1) * 16 + 15, each as a length and
        // UTF-16 characters; an empty one is absent.
        const uint32_t first = (uint32_t{*entry.name.number} - 1) * kStringsPerBlock;
        size_t at = 0;
        // Example: block 3 yields ids 32 to 47.
        for (size_t i = 0; i < kStringsPerBlock; ++i) {
            if (at + 2 > entry.data.size()) {
                error = "a truncated string block";
                return std::nullopt;
            }
            const size_t length = read16(&entry.data[at]);
            at += 2;
            // at never passes the size here, so this compares against the remaining bytes without
            // overflow.
            if (length * 2 > entry.data.size() - at) {
                error = "a truncated string block";
                return std::nullopt;
            }
            if (length > 0)
                strings[first + static_cast<uint32_t>(i)] = sim::fromUtf16le(&entry.data[at], length * 2);
            at += length * 2;
        }
    }
    return strings;
}

std::optional<std::vector<sim::ResourceFile::Image>> iconGroup(const std::vector<ResourceEntry>& entries,
                                                               uint16_t id, std::string& error)
{
    const ResourceEntry* group = find(entries, kTypeGroupIcon, id);
    if (!group) {
        error = "no icon group " + std::to_string(id);
        return std::nullopt;
    }
    const std::vector<uint8_t>& data = group->data;
    // The type word at offset 2 must be 1, and the data must hold count 14-byte entries after the
    // 6-byte header.
    if (data.size() < kGroupHeaderSize || read16(&data[2]) != 1 ||
        data.size() < kGroupHeaderSize + read16(&data[4]) * kGroupEntrySize) {
        error = "a damaged icon group " + std::to_string(id);
        return std::nullopt;
    }
    std::vector<sim::ResourceFile::Image> images;
    for (size_t i = 0; i < read16(&data[4]); ++i) {
        // Entry i's id lies at 6 + 14 * i + 12, for example 46 for i 2.
        const uint16_t imageId = read16(&data[kGroupHeaderSize + i * kGroupEntrySize + 12]);
        const ResourceEntry* image = find(entries, kTypeIcon, imageId);
        if (!image) {
            error = "icon group " + std::to_string(id) + " names a missing image " + std::to_string(imageId);
            return std::nullopt;
        }
        // On failure decodeIconImage has already set error, which is passed on unchanged.
        auto decoded = decodeIconImage(image->data, error);
        if (!decoded)
            return std::nullopt;
        images.push_back(std::move(*decoded));
    }
    return images;
}

std::optional<sim::ResourceFile> moduleFile(const std::vector<ResourceEntry>& entries, std::string& error)
{
    sim::ResourceFile file;
    const auto strings = stringTable(entries, error);
    if (!strings)
        return std::nullopt;
    for (const auto& [id, text] : *strings)
        file.addString(id, text);

    for (const ResourceEntry& entry : entries) {
        // Only groups named by number are taken, since iconGroup looks groups up by that id.
        if (entry.type.is(kTypeGroupIcon) && entry.name.number) {
            auto images = iconGroup(entries, *entry.name.number, error);
            if (!images || images->empty()) {
                // An empty group gets its own message; otherwise the message iconGroup set stays.
                error = images ? "an empty icon group" : error;
                return std::nullopt;
            }
            // LoadIcon picks the standard size; the machine keeps one image per icon.
            auto chosen = std::find_if(images->begin(), images->end(),
                                       [](const auto& image) { return image.width == kStandardIconSize; });
            // With widths 16, 48 and 64 and no 32, the image of width 64 is kept; among equal
            // widths the first one wins.
            if (chosen == images->end())
                chosen = std::max_element(images->begin(), images->end(),
                                          [](const auto& a, const auto& b) { return a.width < b.width; });
            file.addIcon(*entry.name.number, std::move(*chosen));
        } else if (entry.type.is(kTypeVersion)) {
            auto version = sim::VersionInfo::decode(entry.data.data(), entry.data.size(), 2);
            // One damaged version block fails the whole module.
            if (!version) {
                error = "a damaged version block";
                return std::nullopt;
            }
            file.setVersion(std::move(*version));
        }
    }
    return file;
}

} // namespace resources
