#pragma once
// Internal to the platform: pixels as the bytes of an image file. Kept apart from the Windows
// headers, whose type names the JPEG library's headers also declare.
#include <cstdint>
#include <optional>
#include <vector>

namespace win32::gdi {

// `pixels`: straight (not premultiplied) 0xAARRGGBB, rows from the top.
// A PNG file with the alpha.
std::optional<std::vector<uint8_t>> encodePng(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels);
// A JPEG file (baseline, quality 75); JPEG has no alpha, so the colours are written as they are
// and their alpha dropped.
std::optional<std::vector<uint8_t>> encodeJpeg(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels);

} // namespace win32::gdi
