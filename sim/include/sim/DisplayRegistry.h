#pragma once
// The registry entries Windows' device manager keeps for the display devices, which programs
// read alongside the display API: each monitor's device instance below
// HKLM\SYSTEM\CurrentControlSet\Enum\DISPLAY\<model>\<instance> (with its EDID below
// "Device Parameters"), each adapter's instance below Enum\PCI, and the driver keys the
// instances' "Driver" values and the display API's DeviceKey name, below Control\Class and
// Control\Video.
#include "sim/DisplayState.h"
#include "sim/RegistryKey.h"

#include <vector>

namespace sim {

class Registry;

class DisplayRegistry {
public:
    // Writes the entries of the adapters in `state` and of the monitor `instances` into the
    // registry tree under `root` (whose sub-keys are the hives) where they are missing, as
    // installing the devices left them; new keys take their ids and times from `registry`.
    // Values already there stay as later changes left them, except the EDID of a connected
    // monitor, which Windows reads from the monitor again. Entries of devices that are gone
    // stay, as on Windows. Answers whether anything changed.
    static bool write(const DisplayState& state, const std::vector<MonitorInstance>& instances, RegistryKey& root,
                      Registry& registry);
};

} // namespace sim
