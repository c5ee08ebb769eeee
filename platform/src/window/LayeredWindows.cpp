// Layered windows: the pictures and transparency a program gives its WS_EX_LAYERED windows,
// kept by the machine for whoever looks at the screen.
#include "UpdateRegions.h"
#include "WindowManager.h"

#include "gdi/GdiObjects.h"

#include <sim/LayeredWindows.h>

namespace win32::window {
namespace {

sim::LayeredWindows& layeredWindows()
{
    return sim::Machine::current().component<sim::LayeredWindows>();
}

// The window as the caller may change it: its own and layered. Sets the last error otherwise.
std::optional<sim::DesktopWindow> ownLayeredWindow(HWND window)
{
    const auto described = describe(window);
    if (!described) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return std::nullopt;
    }
    if (!local(window)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    if (!(described->exStyle & WS_EX_LAYERED)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    return described;
}

// The pixels of the source bitmap's area at (x, y) of this size; nullopt when the area leaves
// the bitmap or the device context holds none.
std::optional<std::vector<uint32_t>> sourcePixels(HDC sourceDc, POINT origin, LONG width, LONG height)
{
    std::optional<std::vector<uint32_t>> pixels;
    win32::gdi::withSelectedBitmap(sourceDc, [&](const win32::gdi::Bitmap& bitmap) {
        if (bitmap.bitsPerPixel != 32 || origin.x < 0 || origin.y < 0 || origin.x > bitmap.width - width ||
            origin.y > bitmap.height - height)
            return;
        pixels.emplace();
        pixels->reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (LONG row = 0; row < height; ++row) {
            const auto first = bitmap.pixels.begin() +
                               static_cast<ptrdiff_t>(origin.y + row) * bitmap.width + origin.x;
            pixels->insert(pixels->end(), first, first + width);
        }
    });
    return pixels;
}

} // namespace
} // namespace win32::window

using namespace win32::window;

BOOL WINAPI UpdateLayeredWindow(HWND window, HDC screenDc, POINT* position, SIZE* size, HDC sourceDc,
                                POINT* sourcePoint, COLORREF colorKey, BLENDFUNCTION* blend, DWORD flags)
{
    const auto described = ownLayeredWindow(window);
    if (!described)
        return FALSE;
    // A window whose look SetLayeredWindowAttributes set takes no pictures until it stops
    // being layered.
    if (layeredWindows().hasAttributes(described->handle)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if ((size && (size->cx <= 0 || size->cy <= 0)) || ((flags & ULW_ALPHA) && !blend) ||
        (flags & ~(ULW_COLORKEY | ULW_ALPHA | ULW_OPAQUE | ULW_EX_NORESIZE)) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const LONG width = size ? size->cx : described->rect.width();
    const LONG height = size ? size->cy : described->rect.height();
    std::vector<uint32_t> pixels;
    if (sourceDc) {
        auto copied = sourcePixels(sourceDc, sourcePoint ? *sourcePoint : POINT{0, 0}, width, height);
        if (!copied) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        pixels = std::move(*copied);
    }

    UINT moveFlags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (!position)
        moveFlags |= SWP_NOMOVE;
    if (!size)
        moveFlags |= SWP_NOSIZE;
    if (!SetWindowPos(window, nullptr, position ? position->x : 0, position ? position->y : 0, width, height,
                      moveFlags))
        return FALSE;

    sim::LayeredLook look;
    look.kind = sim::LayeredLook::Kind::Picture;
    look.window = described->handle;
    look.timeMs = GetTickCount64();
    look.rect = describe(window).value_or(*described).rect;
    look.pixels = std::move(pixels);
    look.colorKey = colorKey;
    look.constantAlpha = blend ? blend->SourceConstantAlpha : 255;
    look.pixelAlpha = blend && (blend->AlphaFormat & AC_SRC_ALPHA) != 0;
    look.flags = flags;
    layeredWindows().record(std::move(look));
    return TRUE;
}

BOOL WINAPI SetLayeredWindowAttributes(HWND window, COLORREF colorKey, BYTE alpha, DWORD flags)
{
    const auto described = ownLayeredWindow(window);
    if (!described)
        return FALSE;
    if ((flags & ~(LWA_COLORKEY | LWA_ALPHA)) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    sim::LayeredLook look;
    look.kind = sim::LayeredLook::Kind::Attributes;
    look.window = described->handle;
    look.timeMs = GetTickCount64();
    look.rect = described->rect;
    look.colorKey = colorKey;
    look.constantAlpha = alpha;
    look.flags = flags;
    layeredWindows().record(std::move(look));
    // From now on the window shows what it paints.
    invalidateWhole(window);
    return TRUE;
}

BOOL WINAPI GetLayeredWindowAttributes(HWND window, COLORREF* colorKey, BYTE* alpha, DWORD* flags)
{
    const auto described = ownLayeredWindow(window);
    if (!described)
        return FALSE;
    // Only the look SetLayeredWindowAttributes gave can be read back.
    std::optional<sim::LayeredLook> attributes;
    for (const sim::LayeredLook& look : layeredWindows().looksOf(described->handle))
        if (look.kind == sim::LayeredLook::Kind::Attributes)
            attributes = look;
    if (!attributes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (colorKey)
        *colorKey = attributes->colorKey;
    if (alpha)
        *alpha = attributes->constantAlpha;
    if (flags)
        *flags = attributes->flags;
    return TRUE;
}
