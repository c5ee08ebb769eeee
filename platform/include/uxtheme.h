#pragma once
// Visual styles (uxtheme.dll): the theme data of a window class and what its parts look like.
#include <windows.h>

#ifndef E_HANDLE
#define E_HANDLE ((HRESULT)0x80070006L)
#endif

using HTHEME = HANDLE;

// The theme data for the window's class list ("WINDOW"); null when the visual style has none
// of the classes named.
HTHEME WINAPI OpenThemeData(HWND window, LPCWSTR classList);
HRESULT WINAPI CloseThemeData(HTHEME theme);
// Whether the part is drawn partly transparent: for the "WINDOW" class's parts, the machine's
// <system theme-frame-transparent> switch.
BOOL WINAPI IsThemeBackgroundPartiallyTransparent(HTHEME theme, int partId, int stateId);
