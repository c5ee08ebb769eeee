#pragma once
// A monitor's EDID as Windows keeps it in the registry. The monitor's device id
// ("MONITOR\<model>\<driver key>") names the model's key below
// HKLM\System\CurrentControlSet\Enum\Display; of its instances, the one whose "Driver" equals
// the driver key holds the EDID in "Device Parameters\EDID". Windows keeps the instances of
// monitors long gone, also of the same model, so the "Driver" value is what tells them apart.
#include "EdidDecoder.h"

#include <optional>
#include <string>

namespace VMK {

class RegistryEdidLookup {
public:
    // The model and driver key a device id names.
    struct DeviceKeys {
        std::wstring model;
        std::wstring driverKey;
    };
    static DeviceKeys parseDeviceId(const std::wstring& deviceId);

    // An EDID and the device instance (the key name below the model's key) that keeps it.
    struct InstanceEdid {
        EdidBlock edid;
        std::wstring instance;
    };

    // The EDID base block of the device; nullopt when the registry has none for it, also when
    // the instance's "EDID" value is missing or shorter than a base block (read as zeros it
    // would give every such monitor one identity). Registry errors count as no EDID.
    static std::optional<InstanceEdid> find(const std::wstring& deviceId);
};

} // namespace VMK
