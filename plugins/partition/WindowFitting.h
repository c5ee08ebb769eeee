#pragma once
// Fitting a target rectangle to a window: the window's own size limits within the work area,
// and the invisible resize borders Windows draws around a window's visible frame. Rectangles
// are in screen pixels.
#include <windows.h>

namespace VMK {

class IDesktopPartition;

// How long another program may take to tell its size limits before its window is left alone.
constexpr UINT kSizeLimitsTimeoutMs = 100;

// Keeps the target within the window's minimum and maximum track sizes (a minimum scaled for a
// DPI-unaware program) and shifts it back into the work area where it then passes its right or
// bottom edge; a window without a sizing border keeps its size. False, target unchanged, when
// the window does not tell its limits in time (a hung program).
bool fitToWindowLimits(IDesktopPartition& partition, HWND window, RECT& target, const RECT& workArea);

// The invisible borders of Windows 10's window frames at a DPI.
struct InvisibleBorders {
    int left;
    int right;
    int bottom;
};
// `atRight` and `atBottom`: the target's edge is the work area's.
InvisibleBorders invisibleBordersAt(UINT dpi, bool atRight, bool atBottom);

// Grows the target by the window's invisible borders, so that its visible frame fills it; the
// top has none.
void addInvisibleBorders(HWND window, RECT& target, const RECT& workArea);

} // namespace VMK
