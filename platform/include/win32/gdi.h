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
