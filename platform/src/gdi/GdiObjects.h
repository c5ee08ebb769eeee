#pragma once
// Internal to the platform: the process's GDI objects (device contexts, bitmaps, pens,
// brushes and fonts) in one table under one lock (selecting an object changes both sides).
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace win32::gdi {

// A bitmap: 32 bits per pixel, premultiplied 0xAARRGGBB, rows from the top.
struct Bitmap {
    LONG width = 0;
    LONG height = 0;
    WORD bitsPerPixel = 32;
    std::vector<uint32_t> pixels;
};

struct Pen {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct Brush {
    // NULL_BRUSH: paints nothing.
    bool hollow = false;
    COLORREF color = 0;
};

// The machine's font model (see win32/drawing.h): cells of half the height, rounded up.
struct Font {
    int height = 16;
    int cellWidth() const { return (height + 1) / 2; }
};

enum class DcKind {
    Display, // CreateDC: a display (or the whole screen); DeleteDC ends it
    Window,  // GetDC and BeginPaint: draws into the window's surface; ReleaseDC or EndPaint ends it
    Memory,  // CreateCompatibleDC: draws into its selected bitmap; DeleteDC ends it
};

struct DeviceContext {
    DcKind kind = DcKind::Display;
    // "\\.\DISPLAYn", or empty for the whole screen, whose values are the primary display's.
    std::wstring gdiName;
    // GetDC's or BeginPaint's window (null for the screen).
    HWND window = nullptr;
    // BeginPaint's: EndPaint ends it, ReleaseDC does not; drawing stays inside `clip`.
    bool paint = false;
    std::optional<RECT> clip;
    // A memory device context's bitmap.
    HBITMAP bitmap = nullptr;
    // What it draws with; it starts with the stock white brush, black pen and system font.
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF backgroundColor = RGB(255, 255, 255);
    int backgroundMode = OPAQUE;
};

// What a device context's drawing calls use, resolved from its selected objects.
struct Tools {
    Pen pen;
    bool nullPen = false;
    Brush brush;
    Font font;
    COLORREF textColor = 0;
    COLORREF backgroundColor = 0;
    int backgroundMode = OPAQUE;
};

// Pixels a device context draws into, for the time of one drawing call.
struct Canvas {
    LONG width = 0;
    LONG height = 0;
    uint32_t* pixels = nullptr;
    // A window's surface shows opaque pixels; in a bitmap GDI leaves the alpha byte 0, as
    // Windows' GDI does, so that a picture meant for per-pixel alpha draws with GDI+ instead.
    bool window = false;
    // Drawing stays inside (right and bottom outside).
    RECT clip{};

    bool inside(LONG x, LONG y) const
    {
        return x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
    }
    uint32_t* at(LONG x, LONG y) const { return pixels + static_cast<size_t>(y) * static_cast<size_t>(width) + x; }
    // A GDI colour put at (x, y) when inside.
    void put(LONG x, LONG y, COLORREF color) const
    {
        if (inside(x, y))
            *at(x, y) = gdiPixel(color);
    }
    uint32_t gdiPixel(COLORREF color) const
    {
        const uint32_t rgb = (uint32_t{GetRValue(color)} << 16) | (uint32_t{GetGValue(color)} << 8) | GetBValue(color);
        return window ? 0xFF000000u | rgb : rgb;
    }
    void fill(RECT area, COLORREF color) const
    {
        for (LONG y = std::max(area.top, clip.top); y < std::min(area.bottom, clip.bottom); ++y)
            for (LONG x = std::max(area.left, clip.left); x < std::min(area.right, clip.right); ++x)
                *at(x, y) = gdiPixel(color);
    }
};

HDC addDeviceContext(DeviceContext context);
std::optional<DeviceContext> deviceContext(HDC dc);
// Ends a context of this kind; a memory context's bitmap is free again. False (with
// ERROR_INVALID_HANDLE) for an unknown handle or another kind.
bool removeDeviceContext(HDC dc, DcKind kind);
// Changes a device context's settings under the lock; false (ERROR_INVALID_HANDLE) for an
// unknown handle.
bool changeDeviceContext(HDC dc, const std::function<void(DeviceContext&)>& change);

HBITMAP addBitmap(Bitmap bitmap);
// The 1 x 1 monochrome bitmap a new memory device context holds; never deleted.
HBITMAP stockBitmap();
HPEN addPen(Pen pen);
HBRUSH addBrush(Brush brush);
// GetStockObject's objects; null for an index that names none.
HGDIOBJ stockObject(int index);
// Selects a bitmap, pen, brush or font and answers the one of its kind it replaces.
HGDIOBJ selectObject(HDC dc, HGDIOBJ object);
bool deleteObject(HGDIOBJ object);
std::optional<Brush> brush(HBRUSH handle);
std::optional<Tools> tools(HDC dc);
// Runs `use` on the bitmap selected into a memory device context, under the table's lock;
// false for anything else.
bool withSelectedBitmap(HDC dc, const std::function<void(Bitmap&)>& use);
// Runs `draw` on what the device context draws into: a memory context's 32-bit bitmap or a
// window's surface. False (ERROR_INVALID_HANDLE) for an unknown device context; true without
// drawing for one that keeps nothing (the screen, a monochrome bitmap).
bool withCanvas(HDC dc, const std::function<void(const Canvas&)>& draw);
// GDI objects that exist, stock objects aside.
DWORD objectCount();

} // namespace win32::gdi
