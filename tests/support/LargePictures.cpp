#include "LargePictures.h"

#include <png.h>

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
    std::vector<uint8_t> bytes{0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 32, 0};
    putLittleEndian(bytes, static_cast<uint32_t>(image.size()), 4);
    putLittleEndian(bytes, 22, 4);
    bytes.insert(bytes.end(), image.begin(), image.end());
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
