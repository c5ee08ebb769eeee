#pragma once
// The one description of a monitor that every subsystem shares. The displays plug-in fills one
// per monitor when it enumerates and hands out copies; a copy is a plain value, owned by whoever
// received it and usable on any thread. Numbers have fixed widths; the record itself never
// leaves the process, so its size is not a format.
#include <cstdint>
#include <list>
#include <string>

namespace VMK {

class DisplayInfo {
public:
    DisplayInfo() = default;

    // The key under which the SDK-native DDC back end keeps the display's object.
    struct BackendKey {
        std::int32_t low = 0;
        std::int32_t high = 0;
    };

    // Size of the record in bytes; informative only, nothing checks it.
    std::int32_t size = static_cast<std::int32_t>(sizeof(DisplayInfo));
    // (monitor number << 16) | adapter number, both from 1; 0x10000 | adapter number for the
    // one record of a remote-session adapter; 0 in a new record.
    std::int32_t displayId = 0;
    // The adapter's device string (its description).
    std::wstring adapterString;
    // The adapter's device name, "\\.\DISPLAY" and a number.
    std::wstring adapterName;
    // The adapter's device id.
    std::wstring adapterId;
    // The monitor's device id; empty for a remote-session record.
    std::wstring monitorId;
    // Manufacturer name from the EDID vendor code (the three letters when unknown).
    std::wstring manufacturer;
    // Three PnP letters and the product code.
    std::wstring modelId;
    // PnP id and product code.
    std::wstring pnpId;
    // EDID monitor name.
    std::wstring monitorName;
    // EDID serial number.
    std::wstring serialNumber;
    // The device instance that sets the monitor apart from a twin (a monitor with the same model
    // id and serial) in its identity; empty for a monitor whose model id and serial are its own.
    std::wstring twinInstance;
    // 0 until the SDK-native back end stores its key.
    BackendKey backendKey;
    // The adapter is the primary display device.
    bool isPrimary = false;
    // The monitor is active.
    bool isActive = false;
    // Several active monitors share the adapter (a clone group).
    bool sharesAdapter = false;
    // Low four bits of EDID byte 20 for a digital input, -1 for an analogue one, 0 when unknown.
    std::int32_t videoInput = 0;
    // DISPLAYCONFIG_VIDEO_OUTPUT_TECHNOLOGY of the display's path; -1 unknown.
    std::int32_t outputTechnology = -1;
    // Native mode from the EDID's preferred timing.
    std::int32_t nativeWidth = 0;
    std::int32_t nativeHeight = 0;
    std::int32_t nativeRefreshRate = 0;
    // Ids of the active monitors on the same adapter when it has more than one, in enumeration
    // order; else empty.
    std::list<std::int32_t> adapterDisplays;
    // State flags as the display-device enumeration reports them.
    std::int32_t stateFlags = 0;
};

} // namespace VMK
