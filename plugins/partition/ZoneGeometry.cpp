/*
 * Builds zones for fixed layouts and converts fraction zones to pixels and back, with small
 * rectangle tests. Fixed layouts cut the work area into halves and thirds by integer division.
 * Each hit rectangle is sized by truncating a single-precision product of a span and a factor.
 * Zone ids put the monitor above an 8-bit zone number. Fraction conversion puts a non-zero left or
 * top edge one pixel past the neighbour's inclusive edge, and the reverse removes that pixel.
 */
#include "ZoneGeometry.h"

#include <SystemInfo.h>

#include <cstdint>
#include <cstring>

namespace VMK {

namespace {

// A float given by its bit pattern.
float floatOfBits(uint32_t bits)
{
    // memcpy reinterprets the bits without breaking aliasing rules.
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

constexpr int kInsetFromWindows7 = 2;
// A left or top fraction below this counts as lying on the work area's edge.
constexpr double kNoFraction = 0.000001;

RECT rect(LONG left, LONG top, LONG right, LONG bottom)
{
    return RECT{left, top, right, bottom};
}

RECT inset(const RECT& r, int by)
{
    return rect(r.left + by, r.top + by, r.right - by, r.bottom - by);
}

} // namespace

float hitFactor6()
{
    return floatOfBits(0x3F19999Au);
}

float hitFactor4()
{
    return floatOfBits(0x3ECCCCCCu);
}

float hitFactor2()
{
    return floatOfBits(0x3E4CCCCCu);
}

// The product is formed and truncated as a float: x 1001 with k 0.5f gives 500.5, then 500.
int scaledPixels(int x, float k)
{
    const float product = static_cast<float>(x) * k;
    return static_cast<int>(product);
}

// Halving inside the float keeps the half pixel of an odd span: n 1001 with k 1.0f gives -500.5,
// then 500. So q(W, k) can differ from p(W / 2, k).
int scaledHalfPixels(int n, float k)
{
    const float half = static_cast<float>(n) * -0.5f;
    const float product = half * k;
    return static_cast<int>(product < 0.0f ? -product : product);
}

std::vector<ZoneRecord> fixedLayoutZones(int monitor, int layout, const RECT& workArea, bool windows7OrLater)
{
    const LONG L = workArea.left, T = workArea.top, R = workArea.right, B = workArea.bottom;
    const int W = R - L, H = B - T;
    // Halves and thirds truncate; mx and my are the midlines. For example, a 1920-wide area from 0
    // has hw 960, tw 640, mx 960.
    const int hw = W / 2, hh = H / 2, tw = W / 3, th = H / 3;
    const LONG mx = L + hw, my = T + hh;
    const float K6 = hitFactor6(), K4 = hitFactor4(), K2 = hitFactor2();
    auto p = scaledPixels;
    auto q = scaledHalfPixels;
    std::vector<std::pair<RECT, RECT>> zones; // zone rectangle, hit rectangle
    switch (layout) {
    // The right column starts at mx + 1 because edges are inclusive, so the columns never share
    // the midline. The zones of layouts 5, 6, 11 and 12 do start on it.
    case 1:
        zones = {{rect(L, T, mx, B), rect(L, T, L + q(W, K6), B)},
                 {rect(mx + 1, T, R, B), rect(mx + 1, T, mx + 1 + q(W, K6), B)}};
        break;
    case 2:
        zones = {{rect(L, T, R, my), rect(L, T, R, T + q(H, K6))},
                 {rect(L, my + 1, R, B), rect(L, my + 1, R, my + 1 + q(H, K4))}};
        break;
    case 3:
        // On a 1920-wide area from 0 the columns are 0..640, 641..1281 and 1282..1920. The middle
        // hit is trimmed by p(tw, K2) from both sides so it stays centred.
        zones = {{rect(L, T, L + tw, B), rect(L, T, L + p(tw, K6), B)},
                 {rect(L + tw + 1, T, L + 2 * tw + 1, B),
                  rect(L + tw + 1 + p(tw, K2), T, L + 2 * tw + 1 - p(tw, K2), B)},
                 {rect(L + 2 * tw + 2, T, R, B), rect(L + 2 * tw + 2, T, L + 2 * tw + 2 + p(tw, K6), B)}};
        break;
    case 4:
        zones = {{rect(L, T, mx, my), rect(L, T, L + q(W, K6), T + q(H, K6))},
                 {rect(L, my + 1, mx, B), rect(L, my + 1, L + q(W, K6), my + 1 + q(H, K4))},
                 {rect(mx + 1, T, R, my), rect(mx + 1, T, mx + 1 + q(W, K4), T + q(H, K6))},
                 {rect(mx + 1, my + 1, R, B), rect(mx + 1, my + 1, mx + 1 + q(W, K4), my + 1 + q(H, K4))}};
        break;
    case 5:
        zones = {{rect(L, T, mx, B), rect(L, T, L + p(hw, K6), my)},
                 {rect(mx, T, R, my), rect(mx, T, mx + p(hw, K4), T + p(hh, K6))},
                 {rect(mx, my, R, B), rect(mx, my, mx + p(hw, K4), my + p(hh, K4))}};
        break;
    case 6:
        zones = {{rect(L, T, mx, my), rect(L, T, L + p(hw, K6), T + p(hh, K6))},
                 {rect(L, my, mx, B), rect(L, my, L + p(hw, K6), my + p(hh, K4))},
                 {rect(mx, T, R, B), rect(mx, T, mx + p(hw, K4), T + p(hh, K6))}};
        break;
    case 7:
        zones = {{rect(L, T, R, my), rect(L, T, R, T + p(hh, K6))},
                 {rect(L, my + 1, mx, B), rect(L, my + 1, L + p(hw, K6), my + 1 + p(hh, K4))},
                 {rect(mx + 1, my + 1, R, B), rect(mx + 1, my + 1, mx + 1 + p(hw, K4), my + 1 + p(hh, K4))}};
        break;
    case 8:
        zones = {{rect(L, T, mx, my), rect(L, T, L + p(hw, K6), T + p(hh, K6))},
                 {rect(mx + 1, T, R, my), rect(mx + 1, T, mx + 1 + p(hw, K4), T + p(hh, K6))},
                 {rect(L, my + 1, R, B), rect(L, my + 1, R, my + 1 + p(hh, K4))}};
        break;
    case 11:
        zones = {{rect(L, T, mx, B), rect(L, T, L + p(hw, K6), T + th)},
                 {rect(mx, T, R, T + th), rect(mx, T, mx + p(hw, K4), T + p(th, K6))},
                 {rect(mx, T + th, R, T + 2 * th), rect(mx, T + th, mx + p(hw, K4), T + th + p(th, K6))},
                 {rect(mx, T + 2 * th, R, B), rect(mx, T + 2 * th, mx + p(hw, K4), T + 2 * th + p(th, K4))}};
        break;
    case 12:
        zones = {{rect(L, T, mx, T + th), rect(L, T, L + p(hw, K6), T + p(th, K6))},
                 {rect(L, T + th, mx, T + 2 * th), rect(L, T + th, L + p(hw, K6), T + th + p(th, K6))},
                 {rect(L, T + 2 * th, mx, B), rect(L, T + 2 * th, L + p(hw, K6), T + 2 * th + p(th, K4))},
                 {rect(mx, T, R, B), rect(mx, T, mx + p(hw, K4), T + p(th, K6))}};
        break;
    default:
        break;
    }
    std::vector<ZoneRecord> records;
    int number = 0;
    // Zones are numbered from 1 in listed order; monitor 2 zone 3 gets id (2 << 8) | 3 = 515. An
    // unknown layout leaves the list empty.
    for (const auto& [zone, hit] : zones) {
        ++number;
        // Only the hit rectangle is inset; the zone a window fills keeps its size.
        records.push_back({(monitor << 8) | number, monitor, zone, windows7OrLater ? inset(hit, kInsetFromWindows7) : hit});
    }
    return records;
}

ZoneRecord wholeAreaZone(int monitor, const RECT& workArea, bool windows7OrLater)
{
    // From Windows 7 the inverted {0,0,-1,-1} makes pointInRect false for every point, since x >=
    // 0 and x <= -1 cannot both hold. Before it, the hit is a one-pixel-high line along the top
    // edge.
    const RECT hit = windows7OrLater ? rect(0, 0, -1, -1) : rect(workArea.left, workArea.top, workArea.right, workArea.top);
    return {monitor << 8, monitor, workArea, hit};
}

ZoneRecord rectZone(int monitor, int number, const RECT& r)
{
    // Integer halves of width and height from the top-left corner.
    const RECT hit = rect(r.left, r.top, r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2);
    // The number is cut to its low 8 bits so it cannot reach the monitor's bits.
    return {(monitor << 8) | (number & 0xFF), monitor, r, hit};
}

RECT fractionToPixels(const ZoneRect& zone, const RECT& workArea)
{
    const int W = workArea.right - workArea.left;
    const int H = workArea.bottom - workArea.top;
    RECT pixels;
    // A non-zero left starts one pixel past the neighbour's right. On 1920 width from 0, fractions
    // 0..0.5 give 0..960 and 0.5..1 give 961..1920.
    pixels.left = static_cast<double>(zone.left) < kNoFraction ? workArea.left
                                                               : workArea.left + scaledPixels(W, zone.left) + 1;
    pixels.top = static_cast<double>(zone.top) < kNoFraction ? workArea.top
                                                             : workArea.top + scaledPixels(H, zone.top) + 1;
    // A right or bottom of 1.0 or more takes the work area's exact edge, so float rounding cannot
    // leave a gap there.
    pixels.right = zone.right < 1.0f ? workArea.left + scaledPixels(W, zone.right) : workArea.right;
    pixels.bottom = zone.bottom < 1.0f ? workArea.top + scaledPixels(H, zone.bottom) : workArea.bottom;
    return pixels;
}

ZoneRect pixelsToFraction(const RECT& r, const RECT& workArea)
{
    const int W = workArea.right - workArea.left;
    const int H = workArea.bottom - workArea.top;
    ZoneRect zone;
    // Removes the pixel added by fractionToPixels: left 961 on 1920 width from 0 gives 960 / 1920
    // = 0.5.
    zone.left = r.left == workArea.left ? 0.0f : static_cast<float>(r.left - workArea.left - 1) / static_cast<float>(W);
    zone.top = r.top == workArea.top ? 0.0f : static_cast<float>(r.top - workArea.top - 1) / static_cast<float>(H);
    zone.right = r.right - workArea.left == W ? 1.0f : static_cast<float>(r.right - workArea.left) / static_cast<float>(W);
    zone.bottom = r.bottom - workArea.top == H ? 1.0f
                                               : static_cast<float>(r.bottom - workArea.top) / static_cast<float>(H);
    return zone;
}

RECT halfOrQuarter(const RECT& r, int flags)
{
    // Each half is measured from its own edge, so on odd spans the two halves leave a pixel
    // between them. With width 1001, hw is 500: left half L..L+500, right half R-500..R. Flags 1
    // and 2 are top and bottom, 3 and 4 left and right, 5 to 8 the quarters top-left, top-right,
    // bottom-left, bottom-right.
    const LONG hw = (r.right - r.left) / 2;
    const LONG hh = (r.bottom - r.top) / 2;
    RECT part = r;
    switch (flags) {
    case 1: part.bottom = r.top + hh; break;
    case 2: part.top = r.bottom - hh; break;
    case 3: part.right = r.left + hw; break;
    case 4: part.left = r.right - hw; break;
    case 5: part.right = r.left + hw; part.bottom = r.top + hh; break;
    case 6: part.left = r.right - hw; part.bottom = r.top + hh; break;
    case 7: part.right = r.left + hw; part.top = r.bottom - hh; break;
    case 8: part.left = r.right - hw; part.top = r.bottom - hh; break;
    default: break;
    }
    return part;
}

bool pointInRect(const RECT& r, POINT point)
{
    return point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom;
}

bool rectInsideRect(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

bool isWindows7OrLater()
{
    return IsWindowsVersionOrGreater(6, 1);
}

} // namespace VMK
