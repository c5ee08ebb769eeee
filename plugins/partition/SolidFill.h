#pragma once
// A rectangle filled with one colour, as the panel and the brand's cells draw them.
#include <windows.h>

#include <objbase.h>
#include <gdiplus.h>

namespace VMK {

// Fills x, y, width, height on `graphics` with `colour`; draws nothing when no brush can be made.
void fillSolid(Gdiplus::GpGraphics* graphics, Gdiplus::ARGB colour, Gdiplus::REAL x, Gdiplus::REAL y,
               Gdiplus::REAL width, Gdiplus::REAL height);

} // namespace VMK
