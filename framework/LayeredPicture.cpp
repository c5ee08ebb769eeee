#include "LayeredPicture.h"

namespace VMK {

bool ShowLayeredPicture(HWND window, Gdiplus::GpBitmap* picture, POINT position, SIZE size, BYTE alpha)
{
    // GDI+ hands the picture over as the 32-bit premultiplied bitmap the window's per-pixel alpha
    // wants; GDI+ drawing into a device context keeps no alpha of its own.
    HBITMAP bitmap = nullptr;
    if (Gdiplus::DllExports::GdipCreateHBITMAPFromBitmap(picture, &bitmap, 0) != Gdiplus::Ok)
        return false;
    const HDC screenDc = GetDC(nullptr);
    const HDC memoryDc = CreateCompatibleDC(screenDc);
    const HGDIOBJ previous = memoryDc ? SelectObject(memoryDc, bitmap) : nullptr;
    bool shown = false;
    if (previous != nullptr) {
        POINT source{0, 0};
        BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
        shown = UpdateLayeredWindow(window, screenDc, &position, &size, memoryDc, &source, RGB(255, 255, 255), &blend,
                                    ULW_ALPHA) != FALSE;
        SelectObject(memoryDc, previous);
    }
    if (memoryDc)
        DeleteDC(memoryDc);
    ReleaseDC(nullptr, screenDc);
    DeleteObject(bitmap);
    return shown;
}

} // namespace VMK
