#pragma once
// Internal to GDI+: the images behind GpImage handles.
#include <gdiplus.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace Gdiplus {

struct Picture {
    UINT width = 0;
    UINT height = 0;
    // Straight (not premultiplied) 0xAARRGGBB, rows from the top.
    std::vector<uint32_t> pixels;
};

// Runs `use` on the image's picture while the image cannot go; false for an unknown handle.
bool withPicture(GpImage* image, const std::function<void(const Picture&)>& use);

} // namespace Gdiplus
