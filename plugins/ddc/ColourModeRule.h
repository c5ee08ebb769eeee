#pragma once
// Whether Monovue may set a display's colour mode (VCP 0xDC): one rule for every path that
// writes one (the Monitor page, the Colour-mode settings page and its files, batch writes, the
// Display page's resets and the colour-mode hotkey). Other makers' monitors list colour modes
// but keep them closed; a write there is taken and ignored, or worse, changes the picture in a
// way the program cannot undo. Inline: the displays plug-in, on which this plug-in builds,
// follows the rule too.
#include "AppKeyMonitor.h"
#include "IDdc.h"
#include "IDdcSupport.h"

#include <list>

namespace VMK {

inline constexpr int kColourModeCode = 0xDC;

// What a person is told where the rule refuses a colour mode.
inline constexpr const wchar_t* kColourModesClosedReason = L"This monitor does not take colour modes from Monovue.";

// The display (0: the current one) lists VCP 0xDC in its capabilities, is controlled over
// DDC/CI rather than through the gamma emulation, and its application key opens colour modes.
// Asked when a colour mode is about to be written: the current display may change at any time.
// `modes`, when given, receives the colour modes the capabilities list.
inline bool ColourModesOpen(IDdc* ddc, int display, std::list<int>* modes = nullptr)
{
    if (ddc == nullptr)
        return false;
    std::list<int> listed;
    if (!ddc->getVcpValues(display, kColourModeCode, modes != nullptr ? *modes : listed))
        return false;
    auto* support = dynamic_cast<IDdcSupport*>(ddc);
    if (support != nullptr && !support->isDdcSupported(display))
        return false;
    return IsAppKeyMonitor(ddc, display);
}

} // namespace VMK
