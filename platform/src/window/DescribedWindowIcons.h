#pragma once
// The icons a simulated program's window answers WM_GETICON with.
#include <windows.h>

#include <sim/DesktopWindow.h>

namespace win32::window {

// ICON_SMALL and ICON_SMALL2 give the small icon, ICON_BIG the big one; null when the window's
// description has none of that kind.
HICON describedWindowIcon(const sim::DesktopWindow& window, WPARAM kind);

} // namespace win32::window
