#pragma once
// What a program can ask of the user's input at any moment: whether a key or mouse button is
// held, which window a point falls on and which part of it (WM_NCHITTEST's answers), and which
// window takes the keys.
#include "win32/types.h"

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_F10 0x79

// The keys and buttons held, in wParam of the mouse messages.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// The high bit is set while the key is down; the low bit when it went down since this process
// last asked about it.
SHORT WINAPI GetAsyncKeyState(int virtualKey);

HWND WINAPI WindowFromPoint(POINT point);

// The keyboard focus of the calling thread.
HWND WINAPI SetFocus(HWND window);
HWND WINAPI GetFocus();

#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTCLOSE 20

// The user's mouse settings (SystemParametersInfoW's actions for them).
#define SPI_GETWHEELSCROLLLINES 0x0068
#define SPI_SETWHEELSCROLLLINES 0x0069
#define SPI_GETMOUSESPEED 0x0070
#define SPI_SETMOUSESPEED 0x0071
#define SPIF_UPDATEINIFILE 0x0001
#define SPIF_SENDCHANGE 0x0002
#define SPIF_SENDWININICHANGE SPIF_SENDCHANGE

// Mouse speed: pvParam is an int* to read into, or the new speed (1 to 20) itself. Wheel lines:
// pvParam is a UINT* to read into; uiParam is the new count. Other actions fail with
// ERROR_INVALID_PARAMETER. SPIF_SENDCHANGE broadcasts WM_SETTINGCHANGE with the action.
BOOL WINAPI SystemParametersInfoW(UINT action, UINT uiParam, PVOID pvParam, UINT fWinIni);
// Milliseconds between two clicks of a double click; setting 0 restores the default (500).
UINT WINAPI GetDoubleClickTime();
BOOL WINAPI SetDoubleClickTime(UINT milliseconds);
