#pragma once
// A graphics adapter of the machine: one PCI device with a number of display sources (the
// "\\.\DISPLAYn" devices Windows enumerates), whose outputs the monitors are connected to.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sim {

struct DisplayAdapter {
    // The adapter's name as Windows shows it ("NVIDIA GeForce RTX 3060").
    std::wstring description;
    // PCI vendor and device ids, and the PnP id Windows builds from them.
    uint16_t vendorId = 0;
    uint16_t deviceId = 0;
    std::wstring pnpId;
    // Its device instance below HKLM\SYSTEM\CurrentControlSet\Enum\<pnp id> ("4&1c6e21d5&0&0019").
    std::wstring instance;
    // Names the adapter's key below HKLM\SYSTEM\CurrentControlSet\Control\Video ("{GUID}").
    std::wstring videoKeyGuid;
    // The locally unique id the display-configuration API names the adapter by.
    uint32_t luidLow = 0;
    int32_t luidHigh = 0;
    // How many display sources it drives at most.
    uint32_t sourceCount = 1;
    // A mirroring driver (no monitors of its own) and a remote-session adapter.
    bool mirroring = false;
    bool remote = false;
    // A remote-session adapter while a remote session is connected: Windows lists its sources
    // as part of the desktop, though no monitor of the machine shows them.
    bool inSession = false;
    // What WMI reports as the controller's availability (CIM: 3 running at full power,
    // 4 warning, 8 off line ...).
    uint16_t availability = 3;
    // The driver's "DisplayFeatureControl" flags (a DWORD of its video keys), when it keeps them.
    std::optional<uint32_t> displayFeatureControl;
    // The values of its driver key ("DriverDesc", "ProviderName", "DriverVersion" ...).
    std::vector<std::pair<std::wstring, std::wstring>> driverValues;
};

} // namespace sim
