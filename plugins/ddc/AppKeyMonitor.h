#pragma once
// Monitors of the brand that take per-application colour modes. Inline: the displays plug-in,
// on which this plug-in builds, asks it too.
#include "IDdc.h"

namespace VMK {

// The application enable key (VCP 0xC6) as such monitors report it.
inline constexpr int kAppEnableKeyCode = 0xC6;

// Whether the display's VCP 0xC6, as the DDC/CI plug-in knows it, is 131 or 132. A value not
// known yet counts as no.
inline bool IsAppKeyMonitor(IDdc* ddc, int display)
{
    if (ddc == nullptr)
        return false;
    int type = 0;
    int maximum = 0;
    int current = 0;
    if (!ddc->queryVcp(display, kAppEnableKeyCode, type, maximum, current))
        return false;
    return current == 131 || current == 132;
}

} // namespace VMK
