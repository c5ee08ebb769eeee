#pragma once
// Device contexts of the displays and their GDI gamma ramps.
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
