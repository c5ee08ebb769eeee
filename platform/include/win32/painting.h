#pragma once
// Painting windows: the update region, WM_PAINT and WM_ERASEBKGND, and the system colours a
// class background brush may name.
#include "win32/types.h"

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
using PPAINTSTRUCT = PAINTSTRUCT*;
using LPPAINTSTRUCT = PAINTSTRUCT*;

// Adds the rectangle (null: the whole client area) to the window's update region; `erase`
// asks for WM_ERASEBKGND before the next paint. A hidden window keeps no update region.
BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// Takes the rectangle (null: all of it) out of the update region.
BOOL WINAPI ValidateRect(HWND window, const RECT* rect);
// The update region's bounding rectangle (empty when there is none); with `erase`, the
// background still to be erased is erased first.
BOOL WINAPI GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
// Starts painting the update region: erases the background when asked (WM_ERASEBKGND),
// validates the region and answers a device context clipped to it.
HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint);
BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint);

// The machine's system colours (those of Windows' default scheme).
DWORD WINAPI GetSysColor(int index);
