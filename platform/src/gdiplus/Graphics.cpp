// GDI+ drawing into device contexts: pictures blended into a memory device context's bitmap.
// Drawing on the screen itself leaves nothing the machine keeps.
#include "Images.h"
#include "Sessions.h"

#include "gdi/GdiObjects.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace Gdiplus {
namespace {

struct Surface {
    HDC dc = nullptr;
};

struct Surfaces {
    std::mutex mutex;
    std::map<GpGraphics*, std::unique_ptr<Surface>> live;
};

Surfaces& surfaces()
{
    static auto* instance = new Surfaces;
    return *instance;
}

std::optional<HDC> surfaceDc(GpGraphics* graphics)
{
    std::lock_guard lock(surfaces().mutex);
    const auto found = surfaces().live.find(graphics);
    if (found == surfaces().live.end())
        return std::nullopt;
    return found->second->dc;
}

uint32_t channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

// A straight-alpha source pixel over a premultiplied destination pixel.
uint32_t sourceOver(uint32_t source, uint32_t destination)
{
    const uint32_t alpha = channel(source, 24);
    uint32_t result = 0;
    for (int shift : {0, 8, 16}) {
        const uint32_t premultiplied = (channel(source, shift) * alpha + 127) / 255;
        const uint32_t below = (channel(destination, shift) * (255 - alpha) + 127) / 255;
        result |= std::min<uint32_t>(premultiplied + below, 255) << shift;
    }
    const uint32_t coverage = alpha + (channel(destination, 24) * (255 - alpha) + 127) / 255;
    return result | (std::min<uint32_t>(coverage, 255) << 24);
}

} // namespace

namespace DllExports {

GpStatus WINAPI GdipCreateFromHDC(HDC dc, GpGraphics** graphics)
{
    if (!graphics)
        return InvalidParameter;
    if (!sessionOpen())
        return GdiplusNotInitialized;
    if (!win32::gdi::deviceContext(dc))
        return OutOfMemory; // what GDI+ answers for a handle that is no device context
    auto surface = std::make_unique<Surface>();
    surface->dc = dc;
    auto* handle = reinterpret_cast<GpGraphics*>(surface.get());
    std::lock_guard lock(surfaces().mutex);
    surfaces().live.emplace(handle, std::move(surface));
    *graphics = handle;
    return Ok;
}

GpStatus WINAPI GdipDeleteGraphics(GpGraphics* graphics)
{
    std::lock_guard lock(surfaces().mutex);
    return surfaces().live.erase(graphics) == 1 ? Ok : InvalidParameter;
}

GpStatus WINAPI GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width, INT height)
{
    const std::optional<HDC> dc = surfaceDc(graphics);
    if (!dc || width < 0 || height < 0)
        return InvalidParameter;
    Picture picture;
    if (!withPicture(image, [&](const Picture& found) { picture = found; }))
        return InvalidParameter;
    if (width == 0 || height == 0 || picture.width == 0 || picture.height == 0)
        return Ok;
    // Each destination pixel takes the nearest source pixel.
    win32::gdi::withSelectedBitmap(*dc, [&](win32::gdi::Bitmap& bitmap) {
        if (bitmap.bitsPerPixel != 32)
            return;
        const LONG left = std::max<LONG>(x, 0);
        const LONG top = std::max<LONG>(y, 0);
        const LONG right = static_cast<LONG>(std::min<int64_t>(int64_t{x} + width, bitmap.width));
        const LONG bottom = static_cast<LONG>(std::min<int64_t>(int64_t{y} + height, bitmap.height));
        for (LONG row = top; row < bottom; ++row) {
            const auto sourceRow = static_cast<size_t>((int64_t{row} - y) * picture.height / height);
            for (LONG column = left; column < right; ++column) {
                const auto sourceColumn = static_cast<size_t>((int64_t{column} - x) * picture.width / width);
                uint32_t& target = bitmap.pixels[static_cast<size_t>(row) * static_cast<size_t>(bitmap.width) +
                                                 static_cast<size_t>(column)];
                target = sourceOver(picture.pixels[sourceRow * picture.width + sourceColumn], target);
            }
        }
    });
    return Ok;
}

} // namespace DllExports
} // namespace Gdiplus
