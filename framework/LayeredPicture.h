#pragma once
// A layered window's whole look given as one picture.
#include <windows.h>

#include <objbase.h>
#include <gdiplus.h>

namespace VMK {

// Gives layered `window` the 32-bit ARGB `picture` drawn `size` big, its top-left corner at
// `position` on the screen, blended by the picture's own alpha times `alpha`. False when the
// picture could not be given (the caller says what failed).
bool ShowLayeredPicture(HWND window, Gdiplus::GpBitmap* picture, POINT position, SIZE size, BYTE alpha);

} // namespace VMK
