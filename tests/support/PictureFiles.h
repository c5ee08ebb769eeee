#pragma once
// Pictures for tests in the layouts Windows reads: .bmp files and .ico files of known pixels.
#include <cstdint>
#include <vector>

namespace test {

// A .bmp file of width x height 0xAARRGGBB pixels (rows from the top), stored bottom-up as
// Windows writes them: 24 bits per pixel (alpha dropped) or 32 (BI_RGB, alpha kept).
std::vector<uint8_t> encodeBmp(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels,
                               uint16_t bitsPerPixel = 24);

// One image of an icon file: square, straight 0xAARRGGBB pixels, stored as PNG or as a 32-bit
// BMP entry with its AND mask.
struct IconEntry {
    uint32_t size = 0;
    std::vector<uint32_t> pixels;
    bool png = false;
};
std::vector<uint8_t> encodeIco(const std::vector<IconEntry>& entries);

} // namespace test
