#pragma once
// Where the HTML dialogs put themselves when they show.
#include <windows.h>

namespace VMK {

// Centres the window on its owner when the owner is shown and not minimised, else on the work
// area of the window's monitor (the primary monitor when it is on none). Keeps size and order.
void CentreOnOwnerOrScreen(HWND window);
// The top-left corner that centres a window of this size on the work area of the window's
// monitor (the primary monitor when it is on none): half of each free span, truncated towards
// zero, from the work area's left and top edges.
POINT CentredOnWorkArea(HWND window, LONG width, LONG height);

} // namespace VMK
