#pragma once
// Touch input and gestures (Windows 7 and later): windows registered for touch get WM_TOUCH
// with the contacts, others WM_GESTURENOTIFY and WM_GESTURE for the gestures the system
// recognises; the primary contact also drives the mouse.
#include "win32/types.h"

#define WM_GESTURE 0x0119
#define WM_GESTURENOTIFY 0x011A
#define WM_TOUCH 0x0240

DECLARE_HANDLE(HTOUCHINPUT);
DECLARE_HANDLE(HGESTUREINFO);

// RegisterTouchWindow flags.
#define TWF_FINETOUCH 0x00000001
#define TWF_WANTPALM 0x00000002

// TOUCHINPUT dwFlags and dwMask.
#define TOUCHEVENTF_MOVE 0x0001
#define TOUCHEVENTF_DOWN 0x0002
#define TOUCHEVENTF_UP 0x0004
#define TOUCHEVENTF_INRANGE 0x0008
#define TOUCHEVENTF_PRIMARY 0x0010
#define TOUCHEVENTF_NOCOALESCE 0x0020
#define TOUCHEVENTF_PALM 0x0080
#define TOUCHINPUTMASKF_TIMEFROMSYSTEM 0x0001
#define TOUCHINPUTMASKF_EXTRAINFO 0x0002
#define TOUCHINPUTMASKF_CONTACTAREA 0x0004

// Positions are in hundredths of a screen pixel.
struct TOUCHINPUT {
    LONG x;
    LONG y;
    HANDLE hSource;
    DWORD dwID;
    DWORD dwFlags;
    DWORD dwMask;
    DWORD dwTime;
    ULONG_PTR dwExtraInfo;
    DWORD cxContact;
    DWORD cyContact;
};
using PTOUCHINPUT = TOUCHINPUT*;
using PCTOUCHINPUT = const TOUCHINPUT*;
#define TOUCH_COORD_TO_PIXEL(l) ((l) / 100)

// Gesture ids and flags.
#define GID_BEGIN 1
#define GID_END 2
#define GID_ZOOM 3
#define GID_PAN 4
#define GID_ROTATE 5
#define GID_TWOFINGERTAP 6
#define GID_PRESSANDTAP 7
#define GID_ROLLOVER GID_PRESSANDTAP
#define GF_BEGIN 0x00000001
#define GF_INERTIA 0x00000002
#define GF_END 0x00000004

struct POINTS {
    SHORT x;
    SHORT y;
};

struct GESTUREINFO {
    UINT cbSize;
    DWORD dwFlags;
    DWORD dwID;
    HWND hwndTarget;
    POINTS ptsLocation;
    DWORD dwInstanceID;
    DWORD dwSequenceID;
    ULONGLONG ullArguments;
    UINT cbExtraArgs;
};
using PGESTUREINFO = GESTUREINFO*;

struct GESTURENOTIFYSTRUCT {
    UINT cbSize;
    DWORD dwFlags;
    HWND hwndTarget;
    POINTS ptsLocation;
    DWORD dwInstanceID;
};
using PGESTURENOTIFYSTRUCT = GESTURENOTIFYSTRUCT*;

BOOL WINAPI RegisterTouchWindow(HWND window, ULONG flags);
BOOL WINAPI UnregisterTouchWindow(HWND window);
// Whether the window is registered for touch, and with which flags.
BOOL WINAPI IsTouchWindow(HWND window, PULONG flags);
// Copies up to `count` contacts of a WM_TOUCH; `size` is sizeof(TOUCHINPUT).
BOOL WINAPI GetTouchInputInfo(HTOUCHINPUT input, UINT count, PTOUCHINPUT inputs, int size);
BOOL WINAPI CloseTouchInputHandle(HTOUCHINPUT input);
BOOL WINAPI GetGestureInfo(HGESTUREINFO gesture, PGESTUREINFO info);
BOOL WINAPI CloseGestureInfoHandle(HGESTUREINFO gesture);
