#pragma once
// A monitor's EDID as Windows programs get it from the registry: the monitor's DeviceID
// ("MONITOR\<model>\<driver key>") names the model's key below
// HKLM\SYSTEM\CurrentControlSet\Enum\DISPLAY; the instance whose "Driver" is the driver key keeps
// the EDID as the value "EDID" of its "Device Parameters" key.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

struct RegistryEdid {
    // The instance's key below HKEY_LOCAL_MACHINE.
    std::wstring instanceKey;
    // None when the instance holds no EDID value.
    std::optional<std::vector<BYTE>> edid;
};

// None when the DeviceID is not a monitor's or no instance has its driver key.
std::optional<RegistryEdid> readRegistryEdid(const std::wstring& deviceId);
// Bytes as lower-case hexadecimal without separators.
std::wstring hexBytes(const std::vector<BYTE>& bytes);
