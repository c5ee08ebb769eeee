#pragma once
// Tests of the brand's own monitors that the tray menu, the shell context menu and the user
// interface share. They read display records as the displays plug-in hands them out.
#include "DisplayInfo.h"

#include <list>

namespace VMK {

// A brand monitor: its manufacturer names the brand ("TAVO") or its PnP code ("KWZ").
bool IsBrandDisplay(const DisplayInfo& display);
// How many of the records are brand monitors.
int CountBrandDisplays(const std::list<DisplayInfo>& activeDisplays);
// A commercial model ("QXM" or "QVR" in the name of a "KWZ" monitor). Seeing one is remembered
// in the user's "CommericalConnected" (1); nothing writes 0.
bool DetectCommercialDisplay(const DisplayInfo& display);
// The "JYT71" model without an "M" variant letter in its name.
bool IsJYT71Display(const DisplayInfo& display);

} // namespace VMK
