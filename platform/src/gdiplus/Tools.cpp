// GDI+ solid brushes and pens.
#include "Drawing.h"
#include "Registry.h"
#include "Sessions.h"

namespace Gdiplus {
namespace {

// Created on first use and never deleted, so the registry outlives static destructors that run at
// process exit.
Registry<GpBrush, SolidBrush>& brushes()
{
    static auto* instance = new Registry<GpBrush, SolidBrush>;
    return *instance;
}

Registry<GpPen, PenRecord>& pens()
{
    static auto* instance = new Registry<GpPen, PenRecord>;
    return *instance;
}

} // namespace

std::optional<SolidBrush> findBrush(const GpBrush* brush)
{
    return brushes().find(brush);
}

std::optional<PenRecord> findPen(const GpPen* pen)
{
    return pens().find(pen);
}

// Converts a length in the given unit to pixels at 96 per inch, where 72 points, 300 document
// units or 25.4 millimetres make an inch. For example, 12 points give 12 * 96 / 72 = 16 pixels.
REAL toPixels(REAL length, Unit unit)
{
    switch (unit) {
    case UnitPoint:
        return length * 96.0f / 72.0f;
    case UnitInch:
        return length * 96.0f;
    case UnitDocument:
        return length * 96.0f / 300.0f;
    case UnitMillimeter:
        return length * 96.0f / 25.4f;
    default:
        return length; // world, display and pixel units are pixels here
    }
}

namespace DllExports {

GpStatus WINAPI GdipCreateSolidFill(ARGB color, GpSolidFill** brush)
{
    // The null out-pointer is checked before the session, so a bad argument reports
    // InvalidParameter even when no session is open.
    if (!brush)
        return InvalidParameter;
    if (!sessionOpen())
        return GdiplusNotInitialized;
    *brush = static_cast<GpSolidFill*>(brushes().add(SolidBrush{color}));
    return Ok;
}

// Needs no open session; a brush the registry does not hold gives InvalidParameter.
GpStatus WINAPI GdipDeleteBrush(GpBrush* brush)
{
    return brushes().remove(brush) ? Ok : InvalidParameter;
}

GpStatus WINAPI GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** pen)
{
    // A width of zero is accepted and only negative widths fail; the unit must lie between
    // UnitWorld and UnitMillimeter.
    if (!pen || width < 0 || unit < UnitWorld || unit > UnitMillimeter)
        return InvalidParameter;
    if (!sessionOpen())
        return GdiplusNotInitialized;
    PenRecord record;
    record.color = color;
    // The width is stored in pixels once, so later readers see no unit: 2 millimetres become about
    // 7.56 pixels.
    record.width = toPixels(width, unit);
    *pen = pens().add(record);
    return Ok;
}

GpStatus WINAPI GdipDeletePen(GpPen* pen)
{
    return pens().remove(pen) ? Ok : InvalidParameter;
}

GpStatus WINAPI GdipSetPenDashStyle(GpPen* pen, GpDashStyle style)
{
    if (style < DashStyleSolid || style > DashStyleDashDotDot)
        return InvalidParameter; // custom patterns are not kept here
    return pens().change(pen, [&](PenRecord& record) { record.dashStyle = style; }) ? Ok : InvalidParameter;
}

GpStatus WINAPI GdipSetPenDashOffset(GpPen* pen, REAL offset)
{
    return pens().change(pen, [&](PenRecord& record) { record.dashOffset = offset; }) ? Ok : InvalidParameter;
}

GpStatus WINAPI GdipSetPenDashCap197819(GpPen* pen, GpDashCap cap)
{
    // Only the flat, round and triangle caps are accepted; any other value leaves the pen
    // unchanged.
    if (cap != DashCapFlat && cap != DashCapRound && cap != DashCapTriangle)
        return InvalidParameter;
    return pens().change(pen, [&](PenRecord& record) { record.dashCap = cap; }) ? Ok : InvalidParameter;
}

} // namespace DllExports
} // namespace Gdiplus
