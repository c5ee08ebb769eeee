#pragma once
// Device contexts of the displays and their GDI gamma ramps; memory device contexts and the
// bitmaps drawn in them (32 bits per pixel, as a true-colour display's).
#include "win32/types.h"

struct DEVMODEW;
struct DEVMODEA;

// A device context for a display: driver "DISPLAY" (or a display's device name) and, when
// the driver is "DISPLAY", the device name of the display ("\\.\DISPLAY1"); no device means
// the primary display.
HDC WINAPI CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* initData);
HDC WINAPI CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA* initData);
BOOL WINAPI DeleteDC(HDC dc);

// The ramp is WORD[3][256]: red, green and blue.
BOOL WINAPI GetDeviceGammaRamp(HDC dc, LPVOID ramp);
BOOL WINAPI SetDeviceGammaRamp(HDC dc, LPVOID ramp);

#ifdef UNICODE
#define CreateDC CreateDCW
#endif

// What a device context's device can do (GetDeviceCaps indexes).
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define VREFRESH 116
#define DESKTOPVERTRES 117
#define DESKTOPHORZRES 118
#define DT_RASDISPLAY 1

// For a display: its desktop size (scaled down for a process that is not DPI-aware, as Windows
// shows such a process), colour depth, refresh rate and logical DPI.
int WINAPI GetDeviceCaps(HDC dc, int index);

// ---- Memory device contexts and bitmaps ----
// A memory device context compatible with `dc` (null: the screen); it starts with a 1 x 1
// monochrome bitmap selected, as on Windows. DeleteDC ends it.
HDC WINAPI CreateCompatibleDC(HDC dc);
// A bitmap of the device's format (32 bits per pixel), all pixels 0. A width or height of 0
// gives the 1 x 1 monochrome stock bitmap.
HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height);
// Selects a bitmap into a memory device context and answers the one it replaces; a bitmap can
// be selected into one device context at a time (null, ERROR_INVALID_PARAMETER otherwise).
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
// Fails for an object still selected into a device context, and for stock objects.
BOOL WINAPI DeleteObject(HGDIOBJ object);

// UpdateLayeredWindow's blending.
struct BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
};
using PBLENDFUNCTION = BLENDFUNCTION*;
static_assert(sizeof(BLENDFUNCTION) == 4, "BLENDFUNCTION layout");
#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01
