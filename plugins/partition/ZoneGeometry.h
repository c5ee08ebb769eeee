#pragma once
// Zones in virtual-screen pixels: the fixed layouts' pixel rules, zones from fraction lists and
// back, and the rectangle helpers of snapping. Pure functions of a work area.
//
// Pixel rectangles here include their right and bottom edges (a point on them lies inside);
// divisions truncate toward zero; products called single-precision are computed and rounded
// as 32-bit floats on every build.
#include "ZoneList.h"

#include <windows.h>

#include <vector>

namespace VMK {

// One zone of a monitor: where a window snapped into it goes, and where a point counts as
// lying over it.
struct ZoneRecord {
    int zoneId;   // monitor << 8 | zone number (0 the whole work area)
    int monitor;
    RECT zone;
    RECT hit;
};

// The single-precision factors of the hit rectangles.
float hitFactor6(); // 0x3F19999A
float hitFactor4(); // 0x3ECCCCCC
float hitFactor2(); // 0x3E4CCCCC

// The truncation of the single-precision product of x (as a float) and k.
int scaledPixels(int x, float k);
// scaledPixels of half of n, the half taken exactly.
int scaledHalfPixels(int n, float k);

// The zones of a fixed layout (1 to 8, 11, 12) on the work area, in their order; empty for any
// other id. From Windows 7 every hit rectangle is inset by 2 pixels on each side.
std::vector<ZoneRecord> fixedLayoutZones(int monitor, int layout, const RECT& workArea, bool windows7OrLater);
// Zone 0: the whole work area, hit only on its top edge before Windows 7 and never from it.
ZoneRecord wholeAreaZone(int monitor, const RECT& workArea, bool windows7OrLater);
// The n-th rectangle (from 1) as zone n, hit on its top-left quarter.
ZoneRecord rectZone(int monitor, int number, const RECT& rect);

// A fraction zone in pixels of the work area, and back.
RECT fractionToPixels(const ZoneRect& zone, const RECT& workArea);
ZoneRect pixelsToFraction(const RECT& rect, const RECT& workArea);

// The half or quarter of a rectangle that a flags byte from 1 to 8 names; any other value
// leaves it as it is.
RECT halfOrQuarter(const RECT& rect, int flags);
// Right minus left and bottom minus top.
inline LONG rectWidth(const RECT& rect)
{
    return rect.right - rect.left;
}
inline LONG rectHeight(const RECT& rect)
{
    return rect.bottom - rect.top;
}
// Edges included.
bool pointInRect(const RECT& rect, POINT point);
bool rectInsideRect(const RECT& inner, const RECT& outer);

// The system runs Windows 7 or later.
bool isWindows7OrLater();

} // namespace VMK
