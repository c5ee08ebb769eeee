// The rectangle helpers of the window manager's API: plain arithmetic on RECT, no window involved.
#include <windows.h>

#include <sim/WindowFrame.h>

#include <algorithm>
#include <cstdint>

namespace {

// Coordinates wrap around as 32-bit values do on Windows instead of overflowing.
LONG wrappingSum(LONG value, int by)
{
    // Adds as unsigned 32-bit values, where wraparound is defined, then converts back; LONG's
    // maximum plus 1 gives its minimum.
    return static_cast<LONG>(static_cast<uint32_t>(value) + static_cast<uint32_t>(by));
}

// Width and height must both be positive; a zero-width or inverted rectangle counts as empty.
bool hasArea(const RECT& rect)
{
    return rect.right > rect.left && rect.bottom > rect.top;
}

} // namespace

BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom)
{
    if (!rect)
        return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL WINAPI SetRectEmpty(LPRECT rect)
{
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL WINAPI CopyRect(LPRECT destination, const RECT* source)
{
    if (!destination || !source)
        return FALSE;
    *destination = *source;
    return TRUE;
}

BOOL WINAPI EqualRect(const RECT* first, const RECT* second)
{
    if (!first || !second)
        return FALSE;
    return first->left == second->left && first->top == second->top && first->right == second->right &&
           first->bottom == second->bottom;
}

BOOL WINAPI IsRectEmpty(const RECT* rect)
{
    // A null pointer also counts as empty.
    return !rect || !hasArea(*rect);
}

BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    *rect = RECT{wrappingSum(rect->left, dx), wrappingSum(rect->top, dy), wrappingSum(rect->right, dx), wrappingSum(rect->bottom, dy)};
    return TRUE;
}

BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    *rect = RECT{wrappingSum(rect->left, -dx), wrappingSum(rect->top, -dy), wrappingSum(rect->right, dx), wrappingSum(rect->bottom, dy)};
    return TRUE;
}

BOOL WINAPI IntersectRect(LPRECT destination, const RECT* first, const RECT* second)
{
    if (!destination || !first || !second)
        return FALSE;
    // The shared extent: {0,0,10,10} and {5,5,20,20} give {5,5,10,10}.
    const RECT overlap{std::max(first->left, second->left), std::max(first->top, second->top),
                       std::min(first->right, second->right), std::min(first->bottom, second->bottom)};
    // On an empty input or no overlap the destination is zeroed; edges that only touch, such as
    // right 10 and left 10, give zero width and count as no overlap.
    if (!hasArea(*first) || !hasArea(*second) || !hasArea(overlap)) {
        *destination = RECT{};
        return FALSE;
    }
    *destination = overlap;
    return TRUE;
}

BOOL WINAPI UnionRect(LPRECT destination, const RECT* first, const RECT* second)
{
    if (!destination || !first || !second)
        return FALSE;
    // An empty source adds nothing, wherever it lies.
    const bool firstCounts = hasArea(*first);
    const bool secondCounts = hasArea(*second);
    if (!firstCounts && !secondCounts) {
        *destination = RECT{};
        return FALSE;
    }
    if (!secondCounts) {
        *destination = *first;
        return TRUE;
    }
    if (!firstCounts) {
        *destination = *second;
        return TRUE;
    }
    *destination = RECT{std::min(first->left, second->left), std::min(first->top, second->top),
                        std::max(first->right, second->right), std::max(first->bottom, second->bottom)};
    return TRUE;
}

BOOL WINAPI PtInRect(const RECT* rect, POINT point)
{
    if (!rect)
        return FALSE;
    // Half-open: left and top edges are inside, right and bottom are not, so (10,5) lies outside
    // {0,0,10,10}.
    return point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Grows the client rectangle outward by the frame insets to get the window rectangle; left and
    // top move by minus their inset.
    const sim::FrameInsets frame = sim::frameInsets(style, exStyle, menu != FALSE);
    rect->left = wrappingSum(rect->left, -frame.left);
    rect->top = wrappingSum(rect->top, -frame.top);
    rect->right = wrappingSum(rect->right, frame.right);
    rect->bottom = wrappingSum(rect->bottom, frame.bottom);
    return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu)
{
    // The same adjustment with no extended style.
    return AdjustWindowRectEx(rect, style, menu, 0);
}
