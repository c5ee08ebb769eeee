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
