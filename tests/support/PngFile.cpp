#include "PngFile.h"

#include <png.h>

#include <stdexcept>

namespace test {

std::vector<uint8_t> encodePng(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_BGRA; // 0xAARRGGBB as little-endian words
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot size the PNG");
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot encode the PNG");
    bytes.resize(size);
    return bytes;
}

std::vector<uint8_t> solidPng(uint32_t width, uint32_t height, uint32_t argb)
{
    return encodePng(width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, argb));
}

} // namespace test
