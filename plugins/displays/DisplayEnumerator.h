#pragma once
// Lists the monitors Windows reports, display source by display source
// (EnumDisplayDevicesW), with what their EDIDs in the registry say about them.
#include "DisplaySnapshot.h"
#include "RegistryEdidLookup.h"

namespace VMK {

class DisplayEnumerator {
public:
    // Shown for a monitor without an EDID or whose EDID names none, and for a remote session's display.
    static constexpr const wchar_t* kMonitorWithoutEdidName = L"Geniric Display";
    static constexpr const wchar_t* kRemoteDisplayName = L"Remote Desktop Display";

    // Every attached monitor (active or not) and every remote session attached to the desktop.
    // Runs on the caller's thread; reads the registry, never the monitors.
    static DisplaySnapshot enumerate();

private:
    // Fills the EDID-derived fields of `record` (or their defaults when `edid` is empty) and
    // keeps the EDID and the device instance it came from in `snapshot` under the record's id.
    static void describe(DisplayInfo& record, const std::wstring& deviceId,
                         const std::optional<RegistryEdidLookup::InstanceEdid>& found, const wchar_t* nameWithoutEdid,
                         DisplaySnapshot& snapshot);
};

} // namespace VMK
