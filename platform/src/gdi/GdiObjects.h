#pragma once
// Internal to the platform: the process's GDI objects, device contexts and bitmaps, in one
// table under one lock (selecting a bitmap changes both).
#include <windows.h>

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

enum class DcKind {
    Display, // CreateDC: a display (or the whole screen); DeleteDC ends it
    Window,  // GetDC: ReleaseDC ends it
    Memory,  // CreateCompatibleDC: draws into its selected bitmap; DeleteDC ends it
};

struct DeviceContext {
    DcKind kind = DcKind::Display;
    // "\\.\DISPLAYn", or empty for the whole screen, whose values are the primary display's.
    std::wstring gdiName;
    // GetDC's window (null for the screen).
    HWND window = nullptr;
    // A memory device context's bitmap.
    HBITMAP bitmap = nullptr;
};

HDC addDeviceContext(DeviceContext context);
std::optional<DeviceContext> deviceContext(HDC dc);
// Ends a context of this kind; a memory context's bitmap is free again. False (with
// ERROR_INVALID_HANDLE) for an unknown handle or another kind.
bool removeDeviceContext(HDC dc, DcKind kind);

HBITMAP addBitmap(Bitmap bitmap);
// The 1 x 1 monochrome bitmap a new memory device context holds; never deleted.
HBITMAP stockBitmap();
HGDIOBJ selectBitmap(HDC dc, HBITMAP bitmap);
bool deleteObject(HGDIOBJ object);
// Runs `use` on the bitmap selected into a memory device context, under the table's lock;
// false for anything else.
bool withSelectedBitmap(HDC dc, const std::function<void(Bitmap&)>& use);
// Device contexts and bitmaps that exist, stock objects aside.
DWORD objectCount();

} // namespace win32::gdi
