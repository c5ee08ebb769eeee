#pragma once
// Monitors of the brand that take per-application colour modes.
#include "IDdc.h"

namespace VMK {

// The application enable key (VCP 0xC6) as such monitors report it.
inline constexpr int kAppEnableKeyCode = 0xC6;

// Whether the display's VCP 0xC6, as the DDC/CI plug-in knows it, is 131 or 132. A value not
// known yet counts as no.
bool IsAppKeyMonitor(IDdc* ddc, int display);

} // namespace VMK
