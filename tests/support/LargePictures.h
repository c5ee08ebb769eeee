#pragma once
// Valid picture files whose headers state far more pixels than their bytes take: the pictures
// another program can hand over for an icon that cost a gigabyte once decoded.
#include <cstdint>
#include <vector>

namespace test {

// A 1-bit greyscale PNG of one colour: 16,384 x 16,384 pixels take some 33 KB.
std::vector<uint8_t> bilevelPng(uint32_t width, uint32_t height);
// An uncompressed 1-bit BMP (BITMAPINFOHEADER, two palette entries) of one colour: its rows are
// all there, width x height / 8 bytes of them.
std::vector<uint8_t> bilevelBmp(uint32_t width, uint32_t height);
// An ICO file of one image (a PNG or a header-less bitmap): the directory's size bytes say 256.
std::vector<uint8_t> iconFileOf(const std::vector<uint8_t>& image);
// An ICO file of these images in this order, each as above.
std::vector<uint8_t> iconFileOf(const std::vector<std::vector<uint8_t>>& images);
// A GIF89a whose logical screen has one size and whose one image, in the colour `rgb`
// (0xRRGGBB), another: the image's LZW data grows its strings to 4,000 pixels and more, so that
// 16,384 x 16,384 pixels take some 190 KB. A graphic control extension comes before the image.
std::vector<uint8_t> uniformGif(uint16_t screenWidth, uint16_t screenHeight, uint16_t imageWidth,
                                uint16_t imageHeight, uint32_t rgb);
// The JPEG with the size in its first frame header (baseline or progressive) replaced and `comments` comment segments of
// 64 KB each put in after SOI, so that the file is large while its scan data stays small.
std::vector<uint8_t> paddedJpeg(std::vector<uint8_t> jpeg, uint16_t width, uint16_t height, int comments);
// The segments of a progressive JPEG up to its first scan's header (SOI, APP0, a quantisation
// table, SOF2 with that size, a Huffman table, SOS), then EOI: the size is all it states.
std::vector<uint8_t> progressiveJpegHeader(uint16_t width, uint16_t height);

} // namespace test
