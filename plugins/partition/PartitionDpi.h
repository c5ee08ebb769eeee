#pragma once
// The DPI of monitors, windows and processes as snapping reads it (96 is 100 %). Each answer
// falls back as Windows before 8.1 and 10 require, where the newer functions are missing.
#include <windows.h>

namespace VMK {

// The monitor's effective DPI, the smaller of x and y; 0 when it cannot be asked.
UINT dpiOfMonitor(HMONITOR monitor);
// The effective DPI of the monitor nearest the rectangle, the smaller of x and y; 0 when it
// cannot be asked.
UINT dpiOfRect(const RECT& rect);
// The same for the monitor nearest the window; LOGPIXELSX of its device context when that
// cannot be asked.
UINT dpiOfWindow(HWND window);
// LOGPIXELSX of the window's device context; 0 without one.
UINT logPixelsOfWindow(HWND window);
// GetProcessDpiAwareness for the window's process: its result (S_FALSE when the function is
// missing, the error when the process cannot be opened); `awareness` is set only on success.
HRESULT processDpiAwareness(HWND window, int& awareness);

} // namespace VMK
