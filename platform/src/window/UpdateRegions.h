#pragma once
// Internal to the window area: each window's update region (kept as its bounding rectangle,
// which is all that rcPaint and GetUpdateRect tell) and whether its background is still to be
// erased. A window with an update region gets WM_PAINT when its thread has nothing else.
#include "WindowManager.h"

namespace win32::window {

// With kernel::lock() held: the calling thread's windows that wait for WM_PAINT.
std::vector<HWND> windowsToPaintLocked(DWORD threadId);

// Showing or sizing a window: all of its client area is to be painted, background first.
void invalidateWhole(HWND window);
// Hiding a window or giving it a picture of its own (UpdateLayeredWindow): nothing to paint.
void clearUpdateRegion(HWND window);
// The windows are gone: their update regions and surfaces go.
void forgetPainting(const std::vector<HWND>& windows);

} // namespace win32::window
