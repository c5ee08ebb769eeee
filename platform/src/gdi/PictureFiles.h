#pragma once
// Internal to the platform: decoding picture files (PNG, JPEG, BMP, icon files) into straight ARGB
// pixels. Every decoder checks the bytes it is given: damaged or truncated data gives nullopt.
#include <cstdint>
#include <optional>
#include <vector>

namespace win32::gdi {

// The largest picture decoded: 16K x 16K.
inline constexpr uint64_t kMostDecodedPixels = 16384ull * 16384ull;

struct DecodedPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    // Straight (not premultiplied) 0xAARRGGBB, rows from the top.
    std::vector<uint32_t> pixels;
};

std::optional<DecodedPicture> decodePng(const std::vector<uint8_t>& bytes);
// A baseline or progressive JPEG file; opaque.
std::optional<DecodedPicture> decodeJpeg(const std::vector<uint8_t>& bytes);
// A .bmp file (BITMAPFILEHEADER first): 1, 4, 8, 24 and 32 bits per pixel, uncompressed or
// with bit fields; a 32-bit file whose alpha is all 0 is opaque.
std::optional<DecodedPicture> decodeBmp(const std::vector<uint8_t>& bytes);
// A .ico file: the entry nearest `size` pixels square (the larger on a tie, then the deeper),
// PNG or BMP with its AND mask.
std::optional<DecodedPicture> decodeIcon(const std::vector<uint8_t>& bytes, int size);

} // namespace win32::gdi
