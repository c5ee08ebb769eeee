#include "PageWindowBounds.h"

#include <algorithm>

namespace VMK {
namespace {

long long kept(long long value, long long lowest, long long highest)
{
    return std::clamp(value, lowest, std::max(lowest, highest));
}

} // namespace

SIZE pageWindowSize(long long width, long long height)
{
    return SIZE{static_cast<LONG>(kept(width, 0, GetSystemMetrics(SM_CXVIRTUALSCREEN))),
                static_cast<LONG>(kept(height, 0, GetSystemMetrics(SM_CYVIRTUALSCREEN)))};
}

POINT pageWindowPlace(long long x, long long y, SIZE size)
{
    const long long left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const long long top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const long long right = left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const long long bottom = top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // A page may place its window partly off the desktop, as a person drags one, but never
    // wholly off it.
    return POINT{static_cast<LONG>(kept(x, left - size.cx + 1, right - 1)),
                 static_cast<LONG>(kept(y, top - size.cy + 1, bottom - 1))};
}

} // namespace VMK
