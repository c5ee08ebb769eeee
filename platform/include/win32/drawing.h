#pragma once
// GDI drawing: pens, brushes and fonts, the stock objects, rectangles, text, and DIB sections.
//
// Text uses the machine's one font model: every character takes a fixed cell of the font's
// height and half its height (rounded up) in width, at 96 DPI, and is drawn as a box filling
// its cell in the text colour (white space leaves its cell to the background). So text
// extents are exact and what was written is visible in pixels. The system font is 16 pixels
// high (cells 8 x 16), DEFAULT_GUI_FONT 13 (cells 7 x 13).
#include "win32/types.h"

DECLARE_HANDLE(HPEN);

// Pen styles.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

#define CLR_INVALID 0xFFFFFFFF
#define HGDI_ERROR ((HGDIOBJ)(LONG_PTR)-1)

#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

HPEN WINAPI CreatePen(int style, int width, COLORREF color);
HBRUSH WINAPI CreateSolidBrush(COLORREF color);
HGDIOBJ WINAPI GetStockObject(int object);

// The outline in the selected pen (centred on the rectangle's edge for a wide pen), the
// inside in the selected brush; right and bottom are outside the rectangle.
BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
// Fills the rectangle (right and bottom outside) with the brush, or with a system colour
// given as (HBRUSH)(COLOR_x + 1).
int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// Raster operations PatBlt takes: the selected brush, or black or white.
#define PATCOPY 0x00F00021
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062
BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);

BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
BOOL WINAPI GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
BOOL WINAPI GetTextExtentPointW(HDC dc, LPCWSTR text, int count, LPSIZE size);
COLORREF WINAPI SetTextColor(HDC dc, COLORREF color);
COLORREF WINAPI SetBkColor(HDC dc, COLORREF color);
int WINAPI SetBkMode(HDC dc, int mode);

// ---- DIB sections ----
#define BI_RGB 0
#define DIB_RGB_COLORS 0

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
using PBITMAPINFOHEADER = BITMAPINFOHEADER*;
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER layout");

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
using PBITMAPINFO = BITMAPINFO*;
using LPBITMAPINFO = BITMAPINFO*;

// A 32-bit BI_RGB bitmap whose pixels the caller reaches through *bits (0x00RRGGBB words, or
// premultiplied ARGB for alpha blending). Only top-down bitmaps (negative height) are made on
// this machine; others fail with ERROR_INVALID_PARAMETER.
HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                DWORD offset);

#define TextOut TextOutW
#define GetTextExtentPoint32 GetTextExtentPoint32W
#define GetTextExtentPoint GetTextExtentPointW
