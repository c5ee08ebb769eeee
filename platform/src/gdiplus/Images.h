#pragma once
// Internal to GDI+: the images behind GpImage handles.
#include <gdiplus.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Gdiplus {

// One 8-bit channel of a 32-bit pixel, `shift` bits up.
inline uint32_t channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

// GDI+'s colours are straight ARGB; drawing blends premultiplied ones.
uint32_t premultiply(uint32_t argb);
uint32_t unpremultiply(uint32_t premultiplied);

struct Picture {
    UINT width = 0;
    UINT height = 0;
    // PixelFormat32bppPARGB keeps premultiplied pixels; every other format straight ones.
    bool premultiplied = false;
    // Rows from the top, in the picture's own storage...
    std::vector<uint32_t> own;
    // ... or in the caller's (GdipCreateBitmapFromScan0): rows `stride` bytes apart.
    BYTE* external = nullptr;
    INT stride = 0;

    uint32_t* row(UINT y)
    {
        return external ? reinterpret_cast<uint32_t*>(external + static_cast<ptrdiff_t>(y) * stride)
                        : own.data() + static_cast<size_t>(y) * width;
    }
    const uint32_t* row(UINT y) const { return const_cast<Picture*>(this)->row(y); }
    uint32_t straightAt(UINT x, UINT y) const
    {
        const uint32_t pixel = row(y)[x];
        return premultiplied ? unpremultiply(pixel) : pixel;
    }
    uint32_t premultipliedAt(UINT x, UINT y) const
    {
        const uint32_t pixel = row(y)[x];
        return premultiplied ? pixel : premultiply(pixel);
    }
    void setPremultiplied(UINT x, UINT y, uint32_t pixel) { row(y)[x] = premultiplied ? pixel : unpremultiply(pixel); }
};

// A picture's pixels as they are now, rows from the top: premultiplied for drawing, or straight
// for writing out, which must not round a straight picture's colours through premultiplying.
enum class Alpha { Premultiplied, Straight };
struct Snapshot {
    UINT width = 0;
    UINT height = 0;
    std::vector<uint32_t> pixels;
};

GpBitmap* addPicture(Picture picture);
// Runs `use` on the image's picture while the image cannot go; false for an unknown handle.
bool withPicture(GpImage* image, const std::function<void(Picture&)>& use);
std::optional<Snapshot> snapshot(GpImage* image, Alpha alpha = Alpha::Premultiplied);

} // namespace Gdiplus
