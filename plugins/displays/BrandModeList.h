#pragma once
// The resolutions the brand's program offers: a fixed set that depends on the monitor's native
// size (the larger set from 2560 x 1440 up), and anything beyond 3840 x 2160 in both directions.
#include "DisplaySetting.h"

#include <list>

namespace VMK {

// Removes from `modes` every resolution the brand does not offer on a monitor of this native
// size; the order stays.
void keepBrandResolutions(std::list<DisplaySetting>& modes, int nativeWidth, int nativeHeight);

} // namespace VMK
