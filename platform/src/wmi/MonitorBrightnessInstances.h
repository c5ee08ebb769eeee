#pragma once
// The instances of root\WMI's WmiMonitorBrightness on this machine: one for each built-in panel
// whose brightness Windows controls. Desktop monitors have none.
#include <windows.h>

#include <string>
#include <vector>

namespace win32::wmi {

struct MonitorBrightness {
    // "DISPLAY\<PnP id>\<device instance>_0", as WMI names a monitor.
    std::wstring instanceName;
    BYTE currentBrightness;
    LONG levels;
    bool active;
};

std::vector<MonitorBrightness> monitorBrightnessInstances();

} // namespace win32::wmi
