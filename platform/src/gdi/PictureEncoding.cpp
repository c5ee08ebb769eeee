// PNG files from pixels, through libpng's simplified writing interface.
#include "PictureEncoding.h"

#include <png.h>

namespace win32::gdi {

std::optional<std::vector<uint8_t>> encodePng(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    // Blue, green, red, alpha bytes: 0xAARRGGBB as little-endian words.
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
        return std::nullopt;
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr))
        return std::nullopt;
    bytes.resize(size);
    return bytes;
}

} // namespace win32::gdi
