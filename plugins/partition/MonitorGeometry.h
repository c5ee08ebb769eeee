#pragma once
// Monitors as the system describes them now, by partition monitor number, and the conversions
// between a monitor's fraction zones and pixel rectangles on its current work area. They ask
// the system every time (the displays plug-in of the process's product for the screen).
#include "PartitionMgr.h"
#include "ZoneList.h"

#include <DisplayInfo.h>

#include <windows.h>

#include <vector>

namespace VMK {

// The screen's monitor rectangle (its current mode) and work area; false when its mode cannot
// be read. The number is left to the caller.
bool readMonitor(const DisplayInfo& screen, PartitionMonitor& record);

bool MonitorInfoByNumber(int monitor, MONITORINFOEXW& info);
bool WorkAreaByNumber(int monitor, RECT& workArea);
bool FractionsToPixels(int monitor, const ZoneList& zones, std::vector<RECT>& rects);
bool PixelsToFractions(int monitor, const std::vector<RECT>& rects, ZoneList& zones);
// The window's rectangle moved to the centre of `area`, its size kept.
void CentreWindowIn(HWND window, const RECT& area, RECT& out);

} // namespace VMK
