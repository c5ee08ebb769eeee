#include "LargePictures.h"

#include <png.h>

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace test {
namespace {

void putLittleEndian(std::vector<uint8_t>& bytes, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void putBigEndian16(std::vector<uint8_t>& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value));
}

void appendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

// A marker segment: 0xFF, the marker, its length (which counts itself), the body.
void putSegment(std::vector<uint8_t>& bytes, uint8_t marker, const std::vector<uint8_t>& body)
{
    bytes.push_back(0xFF);
    bytes.push_back(marker);
    putBigEndian16(bytes, static_cast<uint16_t>(body.size() + 2));
    bytes.insert(bytes.end(), body.begin(), body.end());
}

} // namespace

std::vector<uint8_t> bilevelPng(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> row((width + 7) / 8, 0);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot encode the PNG");
    }
    png_set_write_fn(png, &bytes, &appendToVector, nullptr);
    png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (uint32_t y = 0; y < height; ++y)
        png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

std::vector<uint8_t> bilevelBmp(uint32_t width, uint32_t height)
{
    constexpr uint32_t kHeadersSize = 14 + 40 + 2 * 4;
    const uint32_t stride = (width + 31) / 32 * 4;
    std::vector<uint8_t> bytes{'B', 'M'};
    putLittleEndian(bytes, kHeadersSize + stride * height, 4);
    putLittleEndian(bytes, 0, 4);
    putLittleEndian(bytes, kHeadersSize, 4);
    for (const uint32_t field : {40u, width, height})
        putLittleEndian(bytes, field, 4);
    putLittleEndian(bytes, 1, 2); // planes
    putLittleEndian(bytes, 1, 2); // bits a pixel
    for (const uint32_t field : {0u, stride * height, 2835u, 2835u, 2u, 0u})
        putLittleEndian(bytes, field, 4);
    putLittleEndian(bytes, 0x00000000, 4); // black
    putLittleEndian(bytes, 0x00FFFFFF, 4); // white
    bytes.resize(bytes.size() + static_cast<size_t>(stride) * height, 0);
    return bytes;
}

std::vector<uint8_t> iconFileOf(const std::vector<uint8_t>& image)
{
    return iconFileOf(std::vector<std::vector<uint8_t>>{image});
}

std::vector<uint8_t> iconFileOf(const std::vector<std::vector<uint8_t>>& images)
{
    constexpr uint32_t kDirectorySize = 6;
    constexpr uint32_t kEntrySize = 16;
    std::vector<uint8_t> bytes{0, 0, 1, 0};
    putLittleEndian(bytes, static_cast<uint32_t>(images.size()), 2);
    auto imageAt = static_cast<uint32_t>(kDirectorySize + kEntrySize * images.size());
    for (const std::vector<uint8_t>& image : images) {
        bytes.insert(bytes.end(), {0, 0, 0, 0, 1, 0, 32, 0});
        putLittleEndian(bytes, static_cast<uint32_t>(image.size()), 4);
        putLittleEndian(bytes, imageAt, 4);
        imageAt += static_cast<uint32_t>(image.size());
    }
    for (const std::vector<uint8_t>& image : images)
        bytes.insert(bytes.end(), image.begin(), image.end());
    return bytes;
}

std::vector<uint8_t> uniformGif(uint16_t screenWidth, uint16_t screenHeight, uint16_t imageWidth,
                                uint16_t imageHeight, uint32_t rgb)
{
    std::vector<uint8_t> bytes{'G', 'I', 'F', '8', '9', 'a'};
    putLittleEndian(bytes, screenWidth, 2);
    putLittleEndian(bytes, screenHeight, 2);
    // A global colour table of two entries: the colour, and black.
    bytes.insert(bytes.end(), {0x80, 0, 0});
    bytes.insert(bytes.end(), {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                               static_cast<uint8_t>(rgb), 0, 0, 0});
    bytes.insert(bytes.end(), {0x21, 0xF9, 4, 0, 0, 0, 0, 0});
    bytes.push_back(0x2C);
    for (const uint16_t field : {uint16_t{0}, uint16_t{0}, imageWidth, imageHeight})
        putLittleEndian(bytes, field, 2);
    bytes.push_back(0);

    // Every pixel is colour 0. After a clear code, the encoder's strings of that colour grow by one
    // pixel a code (the code of n pixels is the (n - 1)th new code); the code width grows when the
    // next new code no longer fits, and a clear code comes before the table would fill.
    constexpr uint32_t kMinimumCodeSize = 2;
    constexpr uint32_t kClear = 1u << kMinimumCodeSize;
    constexpr uint32_t kEnd = kClear + 1;
    constexpr uint32_t kLargestCode = 4095;
    std::vector<uint8_t> data;
    uint32_t pending = 0;
    int pendingBits = 0;
    auto emit = [&](uint32_t code, int width) {
        pending |= code << pendingBits;
        pendingBits += width;
        while (pendingBits >= 8) {
            data.push_back(static_cast<uint8_t>(pending));
            pending >>= 8;
            pendingBits -= 8;
        }
    };
    int width = kMinimumCodeSize + 1;
    uint32_t next = kEnd + 1;
    uint64_t longest = 1;
    emit(kClear, width);
    for (uint64_t left = uint64_t{imageWidth} * imageHeight; left > 0;) {
        const uint64_t run = std::min(longest, left);
        emit(run == 1 ? 0 : kEnd - 1 + static_cast<uint32_t>(run), width);
        left -= run;
        if (left == 0)
            break;
        // The string and the next pixel become the next new code.
        longest = run + 1;
        ++next;
        if (next - 1 == (1u << width))
            ++width;
        if (next == kLargestCode) {
            emit(kClear, width);
            width = kMinimumCodeSize + 1;
            next = kEnd + 1;
            longest = 1;
        }
    }
    emit(kEnd, width);
    if (pendingBits > 0)
        data.push_back(static_cast<uint8_t>(pending));

    bytes.push_back(kMinimumCodeSize);
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t length = std::min<size_t>(255, data.size() - at);
        bytes.push_back(static_cast<uint8_t>(length));
        bytes.insert(bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                     data.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    bytes.push_back(0);
    bytes.push_back(0x3B);
    return bytes;
}

std::vector<uint8_t> paddedJpeg(std::vector<uint8_t> jpeg, uint16_t width, uint16_t height, int comments)
{
    for (size_t i = 2; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<uint8_t>(height);
            jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<uint8_t>(width);
            break;
        }
    }
    std::vector<uint8_t> padding;
    for (int i = 0; i < comments; ++i)
        putSegment(padding, 0xFE, std::vector<uint8_t>(65533, 'c'));
    jpeg.insert(jpeg.begin() + 2, padding.begin(), padding.end());
    return jpeg;
}

std::vector<uint8_t> progressiveJpegHeader(uint16_t width, uint16_t height)
{
    std::vector<uint8_t> bytes{0xFF, 0xD8};
    putSegment(bytes, 0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
    std::vector<uint8_t> quantisation{0};
    quantisation.resize(65, 1);
    putSegment(bytes, 0xDB, quantisation);
    std::vector<uint8_t> frame{8};
    putBigEndian16(frame, height);
    putBigEndian16(frame, width);
    frame.insert(frame.end(), {1, 1, 0x11, 0});
    putSegment(bytes, 0xC2, frame);
    std::vector<uint8_t> huffman{0x00, 1};
    huffman.resize(17, 0);
    huffman.push_back(0);
    putSegment(bytes, 0xC4, huffman);
    putSegment(bytes, 0xDA, {1, 1, 0x00, 0, 0, 0});
    bytes.insert(bytes.end(), {0x00, 0xFF, 0xD9});
    return bytes;
}

} // namespace test
