#pragma once
// The EDID Windows keeps for a present monitor device of the monitor setup class, in the
// "EDID" value of the device's hardware key.
#include <windows.h>

#include <vector>

// The EDID of the present monitor at `position` (from 0, in the order SetupAPI lists them),
// read whole however long it is; false when there is no such device, its key cannot be
// opened or holds no "EDID" value.
bool ReadMonitorEdid(DWORD position, std::vector<unsigned char>& edid);
