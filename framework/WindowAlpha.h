#pragma once
// A window's transparency as the user's preference sets it.
#include <windows.h>

namespace VMK {

// Below 255 the window becomes layered with that alpha; 255 takes the layered style away, so
// an opaque window draws as an ordinary one.
void SetWindowAlpha(HWND window, int alpha);

} // namespace VMK
