// JPEG files through libjpeg, read from and written to memory. Kept apart from the Windows
// headers, whose type names the JPEG library's headers also declare.
#include "PictureEncoding.h"
#include "PictureFiles.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace win32::gdi {
namespace {

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

// libjpeg's error_exit must not return: it jumps back to the coder, which gives up.
void leaveOnJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->back, 1);
}

// Huffman coding gives every 8 x 8 block at least its DC difference, a code of one bit or more,
// so a picture's scan data holds at most 512 pixels a byte: a header claiming 16,384 x 16,384
// over a few hundred bytes of it cannot be filled, and is refused before its rows are made.
// Only the scans count: comment and application segments can pad a file to any size. Arithmetic
// coding, which can pack more, is held to the same bound.
constexpr uint64_t kMostPixelsPerByte = 8 * 8 * 8;

// The bytes of entropy-coded data in the file's scans: what follows each SOS segment up to the
// next marker other than a restart marker (a stuffed 0xFF 0x00 is data). The other segments are
// stepped over by their lengths; a damaged structure ends the count where it is.
uint64_t scanDataBytes(const uint8_t* bytes, size_t size)
{
    uint64_t data = 0;
    size_t at = 2; // after SOI
    while (at + 4 <= size && bytes[at] == 0xFF) {
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) { // a fill byte before the marker
            ++at;
            continue;
        }
        if (marker == 0xD9)
            break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const size_t length = static_cast<size_t>(bytes[at + 2]) << 8 | bytes[at + 3];
        if (length < 2 || length > size - at - 2)
            break;
        at += 2 + length;
        if (marker != 0xDA)
            continue;
        const size_t scanStart = at;
        while (at + 1 < size && !(bytes[at] == 0xFF && bytes[at + 1] != 0x00 &&
                                  (bytes[at + 1] < 0xD0 || bytes[at + 1] > 0xD7)))
            ++at;
        data += at - scanStart;
        if (at + 1 >= size)
            break;
    }
    return data;
}

// Runs libjpeg into `rgb` (sized by `sized` once the header is read); kept free of objects with
// destructors, as an error leaves it through longjmp.
bool decompressJpeg(const uint8_t* bytes, size_t size, uint32_t& width, uint32_t& height,
                    uint8_t* (*sized)(void* context, uint32_t width, uint32_t height), void* context)
{
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = &leaveOnJpegError;
    if (setjmp(errors.back)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
        static_cast<uint64_t>(info.image_width) * info.image_height >
            std::min(kMostDecodedPixels, scanDataBytes(bytes, size) * kMostPixelsPerByte)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = info.output_width;
    height = info.output_height;
    uint8_t* rgb = sized(context, width, height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgb + static_cast<size_t>(info.output_scanline) * width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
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

std::optional<DecodedPicture> decodeJpeg(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return std::nullopt;
    std::vector<uint8_t> rgb;
    uint32_t width = 0;
    uint32_t height = 0;
    const auto sized = [](void* context, uint32_t w, uint32_t h) {
        auto* buffer = static_cast<std::vector<uint8_t>*>(context);
        buffer->resize(static_cast<size_t>(w) * h * 3);
        return buffer->data();
    };
    if (!decompressJpeg(bytes.data(), bytes.size(), width, height, sized, &rgb))
        return std::nullopt;
    DecodedPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.reserve(static_cast<size_t>(width) * height);
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        picture.pixels.push_back(0xFF000000u | uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
    return picture;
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
