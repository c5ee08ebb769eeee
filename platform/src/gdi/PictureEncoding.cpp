// Image files from pixels: PNG through libpng's simplified writing interface, JPEG through
// libjpeg with its output kept in memory.
#include "PictureEncoding.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace win32::gdi {
namespace {

// libjpeg reports errors by calling error_exit, which must not return: it jumps back to the
// encoder, which then gives up.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

void leaveOnJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->back, 1);
}

// Runs libjpeg over rows of RGB bytes; kept free of objects with destructors, as an error
// leaves it through longjmp.
bool compressJpeg(const uint8_t* rgb, uint32_t width, uint32_t height, unsigned char** out, unsigned long* size)
{
    jpeg_compress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = &leaveOnJpegError;
    if (setjmp(errors.back)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 75, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPROW>(rgb + static_cast<size_t>(info.next_scanline) * width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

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

std::optional<std::vector<uint8_t>> encodeJpeg(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels)
{
    std::vector<uint8_t> rgb;
    rgb.reserve(pixels.size() * 3);
    for (uint32_t pixel : pixels) {
        rgb.push_back(static_cast<uint8_t>(pixel >> 16));
        rgb.push_back(static_cast<uint8_t>(pixel >> 8));
        rgb.push_back(static_cast<uint8_t>(pixel));
    }
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool done = compressJpeg(rgb.data(), width, height, &out, &size);
    std::optional<std::vector<uint8_t>> bytes;
    if (done)
        bytes.emplace(out, out + size);
    std::free(out);
    return bytes;
}

} // namespace win32::gdi
