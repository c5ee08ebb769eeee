#pragma once
// DPI awareness of the process (the older, system-wide form; the per-monitor form is in
// shellscalingapi.h).
#include "win32/types.h"

BOOL WINAPI SetProcessDPIAware();
BOOL WINAPI IsProcessDPIAware();
// The DPI of a window by the awareness of the process that owns it; 0 for no window.
UINT WINAPI GetDpiForWindow(HWND window);
