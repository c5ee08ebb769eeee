#include "SolidFill.h"

namespace VMK {

void fillSolid(Gdiplus::GpGraphics* graphics, Gdiplus::ARGB colour, Gdiplus::REAL x, Gdiplus::REAL y,
               Gdiplus::REAL width, Gdiplus::REAL height)
{
    Gdiplus::GpSolidFill* brush = nullptr;
    if (Gdiplus::DllExports::GdipCreateSolidFill(colour, &brush) != Gdiplus::Ok)
        return;
    Gdiplus::DllExports::GdipFillRectangle(graphics, brush, x, y, width, height);
    Gdiplus::DllExports::GdipDeleteBrush(brush);
}

} // namespace VMK
