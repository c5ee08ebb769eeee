#include "support/PictureFiles.h"

#include "support/PngFile.h"

#include <cstddef>

namespace test {
namespace {

void put16(std::vector<uint8_t>& bytes, uint32_t value)
{
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& bytes, uint32_t value)
{
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

// BITMAPINFOHEADER of a bottom-up BI_RGB image; `rows` is what biHeight says.
void putInfoHeader(std::vector<uint8_t>& bytes, uint32_t width, uint32_t rows, uint16_t bits)
{
    put32(bytes, 40);
    put32(bytes, width);
    put32(bytes, rows);
    put16(bytes, 1);
    put16(bytes, bits);
    for (int i = 0; i < 6; ++i)
        put32(bytes, 0);
}

void putRows(std::vector<uint8_t>& bytes, uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels,
             uint16_t bits)
{
    for (uint32_t row = height; row-- > 0;) {
        size_t written = 0;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t pixel = pixels[row * width + x];
            bytes.push_back(static_cast<uint8_t>(pixel));
            bytes.push_back(static_cast<uint8_t>(pixel >> 8));
            bytes.push_back(static_cast<uint8_t>(pixel >> 16));
            if (bits == 32)
                bytes.push_back(static_cast<uint8_t>(pixel >> 24));
            written += bits / 8;
        }
        for (; written % 4; ++written)
            bytes.push_back(0);
    }
}

} // namespace

std::vector<uint8_t> encodeBmp(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels,
                               uint16_t bitsPerPixel)
{
    std::vector<uint8_t> image;
    putInfoHeader(image, width, height, bitsPerPixel);
    putRows(image, width, height, pixels, bitsPerPixel);
    std::vector<uint8_t> file{'B', 'M'};
    put32(file, static_cast<uint32_t>(14 + image.size()));
    put32(file, 0);
    put32(file, 14 + 40);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

std::vector<uint8_t> encodeIco(const std::vector<IconEntry>& entries)
{
    std::vector<std::vector<uint8_t>> images;
    for (const IconEntry& entry : entries) {
        if (entry.png) {
            images.push_back(encodePng(entry.size, entry.size, entry.pixels));
            continue;
        }
        std::vector<uint8_t> image;
        putInfoHeader(image, entry.size, entry.size * 2, 32);
        putRows(image, entry.size, entry.size, entry.pixels, 32);
        // The AND mask: set where the pixel is fully transparent.
        const uint32_t maskStride = (entry.size + 31) / 32 * 4;
        for (uint32_t row = entry.size; row-- > 0;) {
            std::vector<uint8_t> mask(maskStride, 0);
            for (uint32_t x = 0; x < entry.size; ++x)
                if ((entry.pixels[row * entry.size + x] >> 24) == 0)
                    mask[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            image.insert(image.end(), mask.begin(), mask.end());
        }
        images.push_back(std::move(image));
    }
    std::vector<uint8_t> file;
    put16(file, 0);
    put16(file, 1);
    put16(file, static_cast<uint32_t>(entries.size()));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        file.push_back(static_cast<uint8_t>(entries[i].size >= 256 ? 0 : entries[i].size));
        file.push_back(static_cast<uint8_t>(entries[i].size >= 256 ? 0 : entries[i].size));
        file.push_back(0);
        file.push_back(0);
        put16(file, 1);
        put16(file, 32);
        put32(file, static_cast<uint32_t>(images[i].size()));
        put32(file, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const auto& image : images)
        file.insert(file.end(), image.begin(), image.end());
    return file;
}

} // namespace test
