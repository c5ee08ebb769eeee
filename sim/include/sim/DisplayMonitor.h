#pragma once
// A monitor, connected (or not) to an output of an adapter, and the device instance Windows
// keeps for it in the registry.
#include "sim/DisplayMode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// DISPLAYCONFIG_VIDEO_OUTPUT_TECHNOLOGY values of the connector.
enum class OutputTechnology : uint32_t {
    Other = 0xFFFFFFFF,
    Hd15 = 0,
    Dvi = 4,
    Hdmi = 5,
    Lvds = 6,
    DisplayPortExternal = 10,
    DisplayPortEmbedded = 11,
    Miracast = 15,
    Internal = 0x80000000,
};

// A monitor's device instance below HKLM\SYSTEM\CurrentControlSet\Enum\DISPLAY.
struct MonitorInstance {
    // Key names: the model ("DEL40EE") and the instance ("5&2a8d8b8c&0&UID4352").
    std::wstring model;
    std::wstring instance;
    // The "Driver" value: the monitor class GUID and the driver's index ("{4d36e96e-...}\0001").
    std::wstring driver;
    // "DeviceDesc": what Windows shows as the monitor's name.
    std::wstring deviceDesc;
    // The "Device Parameters\EDID" value; absent for instances Windows kept without one.
    std::optional<std::vector<uint8_t>> edid;

    // The symbolic name of its monitor device interface (class GUID_DEVINTERFACE_MONITOR):
    // "\\?\DISPLAY#DEL40EE#5&2a8d8b8c&0&UID4352#{e6f07b5f-...}".
    std::wstring interfacePath() const;
};

struct DisplayMonitor {
    // The monitor's identity in the machine, stable for the machine's life; other parts of the
    // machine (its DDC/CI responder, for one) find the monitor by it.
    std::wstring id;
    // Index of the adapter whose output it is connected to, and the output's target id.
    size_t adapter = 0;
    uint32_t targetId = 0;
    OutputTechnology outputTechnology = OutputTechnology::Hdmi;
    // The EDID the monitor sends (128 to 512 bytes).
    std::vector<uint8_t> edid;
    // The modes it accepts, in the order the monitor lists them.
    std::vector<DisplayMode> modes;
    // Plugged in and switched on.
    bool connected = true;
    // HDR is switched on for it in Windows' display settings: its output's colour space is
    // BT.2020 with the SMPTE ST 2084 curve instead of sRGB.
    bool hdr = false;
    // The scaling the user chose for it in Windows' display settings, as an effective DPI
    // (96 is 100 %).
    uint32_t dpi = 96;
    // Index of the source it shows, none while it is not part of the desktop.
    std::optional<size_t> source;
    // Its device instance in the registry.
    MonitorInstance registry;

    bool supports(const DisplayMode& mode) const;
};

} // namespace sim
