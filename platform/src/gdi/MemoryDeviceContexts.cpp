// Window and screen device contexts, memory device contexts and the bitmaps drawn in them.
#include <windows.h>

#include "GdiObjects.h"

using namespace win32::gdi;

namespace {

// The largest bitmap the machine makes, in pixels (a 16K x 16K picture).
constexpr uint64_t kMostPixels = 16384ull * 16384ull;

} // namespace

// A null window gives a device context with no window; a non-null handle must name a live window,
// or the call sets ERROR_INVALID_WINDOW_HANDLE and answers null.
HDC WINAPI GetDC(HWND window)
{
    if (window && !IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    DeviceContext context;
    context.kind = DcKind::Window;
    context.window = window;
    return addDeviceContext(std::move(context));
}

int WINAPI ReleaseDC(HWND window, HDC dc)
{
    const std::optional<DeviceContext> context = deviceContext(dc);
    // Only a Window-kind context from GetDC is released here. Memory contexts, paint contexts, a
    // mismatched window or an unknown handle all answer 0 and the context stays.
    if (!context || context->kind != DcKind::Window || context->paint || context->window != window)
        return 0;
    return removeDeviceContext(dc, DcKind::Window) ? 1 : 0;
}

HDC WINAPI CreateCompatibleDC(HDC dc)
{
    DeviceContext context;
    context.kind = DcKind::Memory;
    if (dc) {
        const std::optional<DeviceContext> source = deviceContext(dc);
        if (!source) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // A null source leaves gdiName at its default. A source handle that is known passes its
        // gdiName to the new memory context.
        context.gdiName = source->gdiName;
    }
    return addDeviceContext(std::move(context));
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height)
{
    if (!deviceContext(dc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A zero width or height answers the stock bitmap with no error set, so no new bitmap is made.
    if (width == 0 || height == 0)
        return stockBitmap();
    // The product is taken in 64 bits so that 65536 x 65536 cannot wrap. Anything above 16384 *
    // 16384 = 268,435,456 pixels fails.
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMostPixels) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    // Every pixel starts at 0.
    bitmap.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return addBitmap(std::move(bitmap));
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object)
{
    return selectObject(dc, object);
}

BOOL WINAPI DeleteObject(HGDIOBJ object)
{
    return deleteObject(object) ? TRUE : FALSE;
}
