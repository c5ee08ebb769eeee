#pragma once
// The size a picture file states in its headers, read before the file is handed to a decoder:
// pictures come from other programs (package logos, dropped icons), and a small, valid file can
// state a size whose pixels take gigabytes to decode.
#include <cstdint>
#include <optional>
#include <string>

namespace VMK {

struct PictureSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// The largest width and height of a picture decoded for an application's icon. The pages show
// an icon at 256 pixels at most; a logo four times that still leaves room for scaled variants.
inline constexpr uint32_t kLargestIconPicturePixels = 1024;

// The size a decoder makes of the file: PNG (IHDR), BMP (its info header), JPEG (the frame
// header, found by walking the segments before it), GIF (the largest of its logical screen and
// every image descriptor, found by walking its blocks to the trailer) and ICO (the largest width
// and the largest height among its images, each read from the image's own PNG or bitmap header:
// the directory's one-byte sizes cannot state more than 256). Nullopt for a file that cannot be
// opened or read, is of another kind, or states no size.
std::optional<PictureSize> ReadPictureSize(const std::wstring& path);

// True when the size read is at most kLargestIconPicturePixels either way; false for every
// file whose size cannot be read.
bool IsIconSizedPicture(const std::wstring& path);

} // namespace VMK
