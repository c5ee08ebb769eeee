#pragma once
// The platform's own dialogs and controls read a window's whole text as a string.
#include <windows.h>

#include <string>

namespace win32::window {

// The window's text as GetWindowTextW gives it; empty for a window that is gone.
std::wstring windowText(HWND window);

} // namespace win32::window
