// GDI drawing: pens, brushes, rectangles, text in the machine's font model, DIB sections.
#include <windows.h>

#include "GdiObjects.h"

#include <algorithm>
#include <cwctype>
#include <utility>

using namespace win32::gdi;

namespace {

// (HBRUSH)(COLOR_x + 1) names a system colour, as class background brushes may.
constexpr uintptr_t kSystemColorBrushes = COLOR_MENUBAR + 1;

// What a brush handle paints with: a brush of the table or a system colour.
std::optional<Brush> resolveBrush(HBRUSH handle)
{
    const auto value = reinterpret_cast<uintptr_t>(handle);
    if (value >= 1 && value <= kSystemColorBrushes)
        return Brush{false, GetSysColor(static_cast<int>(value - 1))};
    return brush(handle);
}

// Windows' cosmetic dash patterns (on, off, ...) in pixels; empty for a solid line.
std::vector<int> dashPattern(int style)
{
    switch (style) {
    case PS_DASH:
        return {18, 6};
    case PS_DOT:
        return {3, 3};
    case PS_DASHDOT:
        return {9, 6, 3, 6};
    case PS_DASHDOTDOT:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

bool dashOn(const std::vector<int>& pattern, int distance)
{
    if (pattern.empty())
        return true;
    int period = 0;
    for (int part : pattern)
        period += part;
    int at = distance % period;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (at < pattern[i])
            return i % 2 == 0;
        at -= pattern[i];
    }
    return true;
}

// The rectangle's outline: the path runs through the pixels left, right - 1, top and
// bottom - 1; a pen of width w covers w pixels across it, centred on it (inside it for
// PS_INSIDEFRAME).
void drawOutline(const Canvas& canvas, const Pen& pen, LONG left, LONG top, LONG right, LONG bottom)
{
    const LONG lastX = right - 1;
    const LONG lastY = bottom - 1;
    // Wide pens are solid whatever their style, as Windows draws them.
    const std::vector<int> pattern = pen.width > 1 ? std::vector<int>{} : dashPattern(pen.style);
    if (pattern.empty()) {
        const LONG width = pen.width;
        // Where each band starts before the path at the near and the far edges.
        const LONG before = pen.style == PS_INSIDEFRAME ? 0 : width / 2;
        const LONG farBefore = pen.style == PS_INSIDEFRAME ? width - 1 : width / 2;
        const LONG outerLeft = left - before;
        const LONG outerTop = top - before;
        const LONG outerRight = lastX - farBefore + width;
        const LONG outerBottom = lastY - farBefore + width;
        canvas.fill(RECT{outerLeft, outerTop, outerRight, outerTop + width}, pen.color);
        canvas.fill(RECT{outerLeft, outerBottom - width, outerRight, outerBottom}, pen.color);
        canvas.fill(RECT{outerLeft, outerTop, outerLeft + width, outerBottom}, pen.color);
        canvas.fill(RECT{outerRight - width, outerTop, outerRight, outerBottom}, pen.color);
        return;
    }
    // A one-pixel styled pen: the pattern runs clockwise round the outline from the top left.
    int distance = 0;
    auto step = [&](LONG x, LONG y) {
        if (dashOn(pattern, distance++))
            canvas.put(x, y, pen.color);
    };
    for (LONG x = left; x < lastX; ++x)
        step(x, top);
    for (LONG y = top; y < lastY; ++y)
        step(lastX, y);
    for (LONG x = lastX; x > left; --x)
        step(x, lastY);
    for (LONG y = lastY; y > top; --y)
        step(left, y);
}

SIZE textExtent(const Font& font, int count)
{
    return SIZE{font.cellWidth() * count, font.height};
}

COLORREF previousSetting(HDC dc, COLORREF DeviceContext::*member, COLORREF color)
{
    COLORREF previous = CLR_INVALID;
    changeDeviceContext(dc, [&](DeviceContext& context) { previous = std::exchange(context.*member, color); });
    return previous;
}

} // namespace

HPEN WINAPI CreatePen(int style, int width, COLORREF color)
{
    if (style < PS_SOLID || style > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Width 0 is a one-pixel pen whatever the mapping.
    return addPen(Pen{style, std::max(width, 1), color & 0xFFFFFF});
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color)
{
    return addBrush(Brush{false, color & 0xFFFFFF});
}

HGDIOBJ WINAPI GetStockObject(int object)
{
    return stockObject(object);
}

BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    const std::optional<Tools> with = tools(dc);
    if (!with) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    withCanvas(dc, [&](const Canvas& canvas) {
        if (!with->brush.hollow) {
            // Without a pen the rectangle is one pixel smaller each way, as on Windows.
            const LONG shrink = with->nullPen ? 1 : 0;
            canvas.fill(RECT{left, top, right - shrink, bottom - shrink}, with->brush.color);
        }
        if (!with->nullPen)
            drawOutline(canvas, with->pen, left, top, right, bottom);
    });
    return TRUE;
}

int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    const std::optional<Brush> paint = resolveBrush(brush);
    if (!rect || !paint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!withCanvas(dc, [&](const Canvas& canvas) {
            if (!paint->hollow)
                canvas.fill(*rect, paint->color);
        }))
        return 0;
    return 1;
}

BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    const std::optional<Tools> with = tools(dc);
    if (!with) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::optional<COLORREF> color;
    switch (rop) {
    case PATCOPY:
        // A hollow brush paints nothing.
        if (!with->brush.hollow)
            color = with->brush.color;
        break;
    case BLACKNESS:
        color = RGB(0, 0, 0);
        break;
    case WHITENESS:
        color = RGB(255, 255, 255);
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A negative width or height reaches left of x or above y.
    const RECT area{std::min(x, x + width), std::min(y, y + height), std::max(x, x + width), std::max(y, y + height)};
    withCanvas(dc, [&](const Canvas& canvas) {
        if (color)
            canvas.fill(area, *color);
    });
    return TRUE;
}

BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int count)
{
    const std::optional<Tools> with = tools(dc);
    if (!with) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (count < 0 || (count > 0 && !text)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const Font& font = with->font;
    withCanvas(dc, [&](const Canvas& canvas) {
        for (int i = 0; i < count; ++i) {
            const RECT cell{x + i * font.cellWidth(), y, x + (i + 1) * font.cellWidth(), y + font.height};
            if (with->backgroundMode == OPAQUE)
                canvas.fill(cell, with->backgroundColor);
            if (!std::iswspace(static_cast<wint_t>(text[i])))
                canvas.fill(cell, with->textColor);
        }
    });
    return TRUE;
}

BOOL WINAPI GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size)
{
    const std::optional<Tools> with = tools(dc);
    if (!with) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!size || count < 0 || (count > 0 && !text)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *size = textExtent(with->font, count);
    return TRUE;
}

BOOL WINAPI GetTextExtentPointW(HDC dc, LPCWSTR text, int count, LPSIZE size)
{
    return GetTextExtentPoint32W(dc, text, count, size);
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF color)
{
    return previousSetting(dc, &DeviceContext::textColor, color & 0xFFFFFF);
}

COLORREF WINAPI SetBkColor(HDC dc, COLORREF color)
{
    return previousSetting(dc, &DeviceContext::backgroundColor, color & 0xFFFFFF);
}

int WINAPI SetBkMode(HDC dc, int mode)
{
    if (mode != TRANSPARENT && mode != OPAQUE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int previous = 0;
    changeDeviceContext(dc, [&](DeviceContext& context) { previous = std::exchange(context.backgroundMode, mode); });
    return previous;
}

HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    if (bits)
        *bits = nullptr;
    if (dc && !deviceContext(dc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (section) {
        SetLastError(ERROR_NOT_SUPPORTED); // bitmaps over file mappings are not made here
        return nullptr;
    }
    if (!info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || usage != DIB_RGB_COLORS ||
        info->bmiHeader.biBitCount != 32 || info->bmiHeader.biCompression != BI_RGB ||
        info->bmiHeader.biWidth <= 0 || info->bmiHeader.biHeight >= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const LONG width = info->bmiHeader.biWidth;
    const int64_t height = -int64_t{info->bmiHeader.biHeight};
    // The largest bitmap the machine makes is 16K x 16K.
    if (width > 16384 || height > 16384) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = static_cast<LONG>(height);
    bitmap.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // The pixels keep their place for the bitmap's life: the table moves the vector, never
    // its storage.
    uint32_t* pixels = bitmap.pixels.data();
    const HBITMAP made = addBitmap(std::move(bitmap));
    if (bits)
        *bits = pixels;
    return made;
}
