#pragma once
// The desktop window manager's API (dwmapi.dll, from Windows Vista): composition, window
// attributes and live thumbnails of one window shown in another.
#include <windows.h>

#ifndef E_HANDLE
#define E_HANDLE ((HRESULT)0x80070006L)
#endif

using HTHUMBNAIL = HANDLE;
using PHTHUMBNAIL = HTHUMBNAIL*;

#define DWM_TNP_RECTDESTINATION 0x00000001
#define DWM_TNP_RECTSOURCE 0x00000002
#define DWM_TNP_OPACITY 0x00000004
#define DWM_TNP_VISIBLE 0x00000008
#define DWM_TNP_SOURCECLIENTAREAONLY 0x00000010

struct DWM_THUMBNAIL_PROPERTIES {
    DWORD dwFlags;
    RECT rcDestination;
    RECT rcSource;
    BYTE opacity;
    BOOL fVisible;
    BOOL fSourceClientAreaOnly;
};
using PDWM_THUMBNAIL_PROPERTIES = DWM_THUMBNAIL_PROPERTIES*;
static_assert(sizeof(DWM_THUMBNAIL_PROPERTIES) == 48, "DWM_THUMBNAIL_PROPERTIES layout");

enum DWMWINDOWATTRIBUTE {
    DWMWA_NCRENDERING_ENABLED = 1,
    DWMWA_NCRENDERING_POLICY,
    DWMWA_TRANSITIONS_FORCEDISABLED,
    DWMWA_ALLOW_NCPAINT,
    DWMWA_CAPTION_BUTTON_BOUNDS,
    DWMWA_NONCLIENT_RTL_LAYOUT,
    DWMWA_FORCE_ICONIC_REPRESENTATION,
    DWMWA_FLIP3D_POLICY,
    DWMWA_EXTENDED_FRAME_BOUNDS,
    DWMWA_HAS_ICONIC_BITMAP,
    DWMWA_DISALLOW_PEEK,
    DWMWA_EXCLUDED_FROM_PEEK,
    DWMWA_CLOAK,
    DWMWA_CLOAKED,
    DWMWA_FREEZE_REPRESENTATION,
    DWMWA_LAST
};

// Shows the source window (any top-level window) in the destination window (a top-level
// window of the calling process); E_INVALIDARG otherwise.
HRESULT WINAPI DwmRegisterThumbnail(HWND destination, HWND source, PHTHUMBNAIL thumbnail);
HRESULT WINAPI DwmUnregisterThumbnail(HTHUMBNAIL thumbnail);
// Changes what the flags name: destination rectangle, source rectangle, opacity, visibility,
// client area only.
HRESULT WINAPI DwmUpdateThumbnailProperties(HTHUMBNAIL thumbnail, const DWM_THUMBNAIL_PROPERTIES* properties);
// Always on from Windows 8; before it, the user's switch.
HRESULT WINAPI DwmIsCompositionEnabled(BOOL* enabled);
// DWMWA_EXTENDED_FRAME_BOUNDS: the window rectangle (the machine draws no invisible frame);
// other attributes are not answered (E_INVALIDARG).
HRESULT WINAPI DwmGetWindowAttribute(HWND window, DWORD attribute, PVOID value, DWORD size);
