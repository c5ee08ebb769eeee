#pragma once
// Internal to the SetupAPI area: the device information sets SetupDiGetClassDevsW made, each a
// snapshot of the machine's display adapters and monitors as they were then.
#include <windows.h>

#include <setupapi.h>

#include <sim/DisplayAdapter.h>
#include <sim/DisplayMonitor.h>

#include <optional>
#include <vector>

namespace win32::setupapi {

struct DeviceInfo {
    size_t adapterIndex = 0;   // an adapter's place among the machine's adapters
    sim::DisplayAdapter adapter;
    // A monitor's device instance; nothing for an adapter.
    std::optional<sim::MonitorInstance> monitor;
};

// Makes a set of the given devices; answers its handle.
HDEVINFO addList(std::vector<DeviceInfo> devices);
bool removeList(HDEVINFO list);
std::optional<std::vector<DeviceInfo>> devicesOf(HDEVINFO list);
// The device a SP_DEVINFO_DATA of the list names (sets the error and answers nullopt otherwise).
std::optional<DeviceInfo> deviceOf(HDEVINFO list, const SP_DEVINFO_DATA* device);

} // namespace win32::setupapi
