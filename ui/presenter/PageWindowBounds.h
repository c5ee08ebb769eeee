#pragma once
// The size and place a page asks for its window, kept to what the desktop holds: no side larger
// than the virtual screen and none below 0, and a place that keeps some of the window on the
// virtual screen. A page's "99999999,99999999" would otherwise ask the system for a window that
// no memory can draw.
#include <windows.h>

namespace VMK {

SIZE pageWindowSize(long long width, long long height);
// A place for a window of `size` (already kept to the desktop) from which at least one pixel of
// it stays on the virtual screen.
POINT pageWindowPlace(long long x, long long y, SIZE size);

} // namespace VMK
