#pragma once
// Internal to the window area: WM_NCHITTEST as the system's default handling answers it, from
// the window's styles and rectangle (sim::hitTest). The program's own windows and simulated
// programs' windows answer alike.
#include <windows.h>

#include <sim/DesktopWindow.h>

namespace win32::window {

// The point is the message's lParam (signed screen coordinates).
LRESULT hitTest(const sim::DesktopWindow& window, LPARAM point);

} // namespace win32::window
