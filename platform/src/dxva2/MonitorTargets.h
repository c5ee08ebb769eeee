#pragma once
// What dxva2 needs of the machine's displays: the physical monitors behind a display monitor
// handle, each named by the identity the machine's DDC/CI buses are keyed by.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace win32::dxva2 {

struct MonitorTarget {
    std::string monitorId;     // the key of the monitor's bus (sim::DdcCiMonitors)
    std::wstring description;  // what PHYSICAL_MONITOR shows
};

// Nothing when the handle names no monitor of the machine.
std::optional<std::vector<MonitorTarget>> monitorTargetsOf(HMONITOR monitor);
// Whether the monitor is still attached (a handle outlives an unplugged monitor).
bool monitorAttached(const std::string& monitorId);

} // namespace win32::dxva2
