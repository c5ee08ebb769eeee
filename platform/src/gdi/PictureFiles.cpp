// Picture files: PNG through libpng, BMP and icon files by their documented layouts
// (little-endian BITMAPFILEHEADER, BITMAPINFOHEADER, ICONDIR and ICONDIRENTRY).
#include "PictureFiles.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace win32::gdi {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kIconDirSize = 6;
constexpr size_t kIconEntrySize = 16;

uint16_t word(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

uint32_t dword(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

// The value a mask selects, scaled to 8 bits; 0 without a mask.
uint32_t maskedChannel(uint32_t value, uint32_t mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const uint32_t bits = mask >> shift;
    const uint32_t raw = (value & mask) >> shift;
    return bits == 0xFF ? raw : raw * 255 / bits;
}

struct DibLayout {
    int32_t width = 0;
    int32_t height = 0; // rows of the colour image (an icon's header counts its mask too)
    bool bottomUp = true;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    std::vector<uint32_t> palette;
    size_t pixelsAt = 0;
};

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;

size_t rowBytes(int32_t width, uint16_t bitCount)
{
    return ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
}

// Reads the info header at `at`; for an icon entry the height covers colour and mask.
std::optional<DibLayout> readDibHeader(const std::vector<uint8_t>& bytes, size_t at, size_t end, bool icon)
{
    if (end > bytes.size() || at + kInfoHeaderSize > end)
        return std::nullopt;
    const uint32_t headerSize = dword(bytes, at);
    if (headerSize < kInfoHeaderSize || at + headerSize > end)
        return std::nullopt;
    DibLayout layout;
    layout.width = static_cast<int32_t>(dword(bytes, at + 4));
    int32_t height = static_cast<int32_t>(dword(bytes, at + 8));
    layout.bitCount = word(bytes, at + 14);
    layout.compression = dword(bytes, at + 16);
    const uint32_t colorsUsed = dword(bytes, at + 32);
    if (icon)
        height /= 2;
    layout.bottomUp = height > 0;
    layout.height = height == INT32_MIN ? 0 : std::abs(height);
    if (layout.width <= 0 || layout.height <= 0 ||
        static_cast<uint64_t>(layout.width) * static_cast<uint64_t>(layout.height) > kMostDecodedPixels)
        return std::nullopt;
    const uint16_t bits = layout.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return std::nullopt;
    size_t next = at + headerSize;
    if (layout.compression == kBiBitfields) {
        if (bits != 32)
            return std::nullopt;
        // The masks follow a 40-byte header; larger headers hold them (and alpha's) inside.
        const size_t masksAt = headerSize == kInfoHeaderSize ? next : at + kInfoHeaderSize;
        if (masksAt + 12 > end)
            return std::nullopt;
        for (int i = 0; i < 3; ++i)
            layout.masks[i] = dword(bytes, masksAt + 4 * static_cast<size_t>(i));
        layout.masks[3] = headerSize >= 56 ? dword(bytes, at + 52) : 0xFF000000;
        if (headerSize == kInfoHeaderSize)
            next += 12;
    } else if (layout.compression != kBiRgb) {
        return std::nullopt;
    } else if (bits == 32) {
        layout.masks[3] = 0xFF000000;
    }
    if (bits <= 8) {
        const size_t colours = colorsUsed ? colorsUsed : (size_t{1} << bits);
        if (colours > 256 || next + colours * 4 > end)
            return std::nullopt;
        for (size_t i = 0; i < colours; ++i)
            layout.palette.push_back(0xFF000000u | (dword(bytes, next + 4 * i) & 0xFFFFFF));
        next += colours * 4;
    }
    layout.pixelsAt = next;
    return layout;
}

// The colour image of a DIB whose pixels start at layout.pixelsAt; nullopt when they run
// past `end`.
std::optional<DecodedPicture> readDibPixels(const std::vector<uint8_t>& bytes, const DibLayout& layout, size_t end)
{
    const size_t stride = rowBytes(layout.width, layout.bitCount);
    if (layout.pixelsAt + stride * static_cast<size_t>(layout.height) > end)
        return std::nullopt;
    DecodedPicture picture;
    picture.width = static_cast<uint32_t>(layout.width);
    picture.height = static_cast<uint32_t>(layout.height);
    picture.pixels.resize(static_cast<size_t>(layout.width) * static_cast<size_t>(layout.height));
    bool anyAlpha = false;
    for (int32_t row = 0; row < layout.height; ++row) {
        const int32_t fileRow = layout.bottomUp ? layout.height - 1 - row : row;
        const size_t rowAt = layout.pixelsAt + stride * static_cast<size_t>(fileRow);
        for (int32_t x = 0; x < layout.width; ++x) {
            uint32_t pixel = 0;
            const auto column = static_cast<size_t>(x);
            switch (layout.bitCount) {
            case 32: {
                const uint32_t value = dword(bytes, rowAt + column * 4);
                const uint32_t alpha = maskedChannel(value, layout.masks[3]);
                anyAlpha = anyAlpha || alpha != 0;
                pixel = (alpha << 24) | (maskedChannel(value, layout.masks[0]) << 16) |
                        (maskedChannel(value, layout.masks[1]) << 8) | maskedChannel(value, layout.masks[2]);
                break;
            }
            case 24: {
                const size_t at = rowAt + column * 3;
                pixel = 0xFF000000u | (uint32_t{bytes[at + 2]} << 16) | (uint32_t{bytes[at + 1]} << 8) | bytes[at];
                break;
            }
            default: {
                const size_t bitAt = column * layout.bitCount;
                const uint8_t packed = bytes[rowAt + bitAt / 8];
                const unsigned shift = 8 - layout.bitCount - static_cast<unsigned>(bitAt % 8);
                const size_t index = (packed >> shift) & ((1u << layout.bitCount) - 1);
                if (index >= layout.palette.size())
                    return std::nullopt;
                pixel = layout.palette[index];
                break;
            }
            }
            picture.pixels[static_cast<size_t>(row) * picture.width + column] = pixel;
        }
    }
    // A 32-bit picture without any alpha was meant to be opaque.
    if (layout.bitCount == 32 && !anyAlpha)
        for (uint32_t& pixel : picture.pixels)
            pixel |= 0xFF000000u;
    return picture;
}

bool isPng(const std::vector<uint8_t>& bytes, size_t at, size_t end)
{
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return end <= bytes.size() && at + 8 <= end && std::memcmp(bytes.data() + at, kSignature, 8) == 0;
}

// An icon file's BMP entry: the colour image, then the AND mask (1 bit per pixel, set where
// the icon is transparent), which alone gives transparency when the image has no alpha.
std::optional<DecodedPicture> decodeIconDib(const std::vector<uint8_t>& bytes, size_t at, size_t end)
{
    const auto layout = readDibHeader(bytes, at, end, true);
    if (!layout)
        return std::nullopt;
    auto picture = readDibPixels(bytes, *layout, end);
    if (!picture)
        return std::nullopt;
    const bool hasAlpha = layout->bitCount == 32 && layout->masks[3] != 0 &&
                          std::any_of(picture->pixels.begin(), picture->pixels.end(),
                                      [](uint32_t pixel) { return (pixel >> 24) != 0xFF; });
    const size_t maskAt = layout->pixelsAt + rowBytes(layout->width, layout->bitCount) * layout->height;
    const size_t maskStride = rowBytes(layout->width, 1);
    if (maskAt + maskStride * static_cast<size_t>(layout->height) > end)
        return hasAlpha ? picture : std::nullopt; // the mask may be left out beside alpha
    if (hasAlpha)
        return picture;
    for (int32_t row = 0; row < layout->height; ++row) {
        const size_t rowAt = maskAt + maskStride * static_cast<size_t>(layout->height - 1 - row);
        for (int32_t x = 0; x < layout->width; ++x) {
            if ((bytes[rowAt + static_cast<size_t>(x) / 8] >> (7 - x % 8)) & 1)
                picture->pixels[static_cast<size_t>(row) * picture->width + static_cast<size_t>(x)] = 0;
        }
    }
    return picture;
}

uint32_t bigEndianDword(const std::vector<uint8_t>& bytes, size_t at)
{
    return (static_cast<uint32_t>(bytes[at]) << 24) | (static_cast<uint32_t>(bytes[at + 1]) << 16) |
           (static_cast<uint32_t>(bytes[at + 2]) << 8) | static_cast<uint32_t>(bytes[at + 3]);
}

// Whether a PNG's compressed image data is enough for the pixels its header declares, counted
// as the bytes the decoder makes of them (32 bits a pixel), not the bits it reads: deflate gives
// at most 258 bytes for the two shortest codes (one bit each) of a match, 1,032 bytes a byte, so
// a 1-bit picture of 16,384 x 16,384 pixels, 1 GiB decoded, needs 1 MB of data rather than the
// 32 KB its own bits could squeeze into. A picture whose pixels take at most kAlwaysMadeBytes is
// made whatever its data: icons of one colour compress past any ratio and cost little.
bool pngDataCanFill(const std::vector<uint8_t>& bytes)
{
    constexpr size_t kSignatureSize = 8;
    constexpr size_t kChunkFrame = 12; // length, type, CRC
    constexpr uint64_t kMostDeflateRatio = 1032;
    constexpr uint64_t kAlwaysMadeBytes = 1024 * 1024 * 4;
    if (bytes.size() < kSignatureSize + kChunkFrame + 13 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return false;
    const uint64_t width = bigEndianDword(bytes, 16);
    const uint64_t height = bigEndianDword(bytes, 20);
    uint64_t data = 0;
    for (size_t at = kSignatureSize; at + 8 <= bytes.size();) {
        const uint64_t length = bigEndianDword(bytes, at);
        if (std::memcmp(bytes.data() + at + 4, "IDAT", 4) == 0)
            data += std::min<uint64_t>(length, bytes.size() - at - 8);
        if (length > bytes.size() - at - 8 || std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0)
            break;
        at += kChunkFrame + static_cast<size_t>(length);
    }
    const uint64_t made = width * height * 4;
    return made <= kAlwaysMadeBytes || data * kMostDeflateRatio >= made;
}

} // namespace

std::optional<DecodedPicture> decodePng(const std::vector<uint8_t>& bytes)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return std::nullopt;
    if (static_cast<uint64_t>(image.width) * image.height > kMostDecodedPixels || !pngDataCanFill(bytes)) {
        png_image_free(&image);
        return std::nullopt;
    }
    // Blue, green, red, alpha bytes: 0xAARRGGBB as little-endian words.
    image.format = PNG_FORMAT_BGRA;
    DecodedPicture picture;
    picture.width = image.width;
    picture.height = image.height;
    picture.pixels.resize(static_cast<size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return picture;
}

std::optional<DecodedPicture> decodeBmp(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < kFileHeaderSize + kInfoHeaderSize || bytes[0] != 'B' || bytes[1] != 'M')
        return std::nullopt;
    auto layout = readDibHeader(bytes, kFileHeaderSize, bytes.size(), false);
    if (!layout)
        return std::nullopt;
    // The file header says where the pixels begin.
    const uint32_t pixelsAt = dword(bytes, 10);
    if (pixelsAt >= layout->pixelsAt && pixelsAt < bytes.size())
        layout->pixelsAt = pixelsAt;
    return readDibPixels(bytes, *layout, bytes.size());
}

std::optional<DecodedPicture> decodeIcon(const std::vector<uint8_t>& bytes, int size)
{
    if (bytes.size() < kIconDirSize || word(bytes, 0) != 0 || word(bytes, 2) != 1)
        return std::nullopt;
    const size_t count = word(bytes, 4);
    if (count == 0 || kIconDirSize + count * kIconEntrySize > bytes.size())
        return std::nullopt;
    // The best entry: nearest in size, then larger, then deeper.
    size_t best = count;
    int bestDistance = 0, bestSize = 0, bestDepth = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = kIconDirSize + i * kIconEntrySize;
        const int entrySize = bytes[entry] ? bytes[entry] : 256;
        const int depth = word(bytes, entry + 6);
        const int distance = std::abs(entrySize - size);
        if (best == count || distance < bestDistance || (distance == bestDistance && entrySize > bestSize) ||
            (distance == bestDistance && entrySize == bestSize && depth > bestDepth)) {
            best = i;
            bestDistance = distance;
            bestSize = entrySize;
            bestDepth = depth;
        }
    }
    const size_t entry = kIconDirSize + best * kIconEntrySize;
    const size_t length = dword(bytes, entry + 8);
    const size_t offset = dword(bytes, entry + 12);
    if (offset >= bytes.size() || length > bytes.size() - offset)
        return std::nullopt;
    const size_t end = offset + length;
    if (isPng(bytes, offset, end))
        return decodePng(std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                              bytes.begin() + static_cast<std::ptrdiff_t>(end)));
    return decodeIconDib(bytes, offset, end);
}

} // namespace win32::gdi
