#pragma once
// Pictures for tests: PNG files of known pixels, written with libpng.
#include <cstdint>
#include <vector>

namespace test {

// A PNG of width x height straight-alpha 0xAARRGGBB pixels, rows from the top.
std::vector<uint8_t> encodePng(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels);
// A PNG of one colour.
std::vector<uint8_t> solidPng(uint32_t width, uint32_t height, uint32_t argb);

} // namespace test
