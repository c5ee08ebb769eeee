#pragma once
// Internal to the window area: which window of this process holds the mouse capture.
#include "WindowManager.h"

namespace win32::window {

// The window of this process that holds the mouse capture (any thread's); null for none.
HWND processCapture();

} // namespace win32::window
