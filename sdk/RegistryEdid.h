#pragma once
// The EDID Windows keeps for a monitor in the registry.

// The sizes of ReadRegistryEdid's outputs, in bytes.
inline constexpr int kRegistryEdidSize = 128;
inline constexpr int kRegistryDescriptionSize = 300;

// Below `monitorKeyPath` (a model's key under HKLM\SYSTEM\CurrentControlSet\Enum\DISPLAY), the
// instance whose "Driver" equals `driverKey` (without regard to case; instances walked from the
// last): its "DeviceDesc" into `description` and the first 128 bytes of its
// "Device Parameters\EDID" into `edid`. Both outputs are cleared first. True only when such an
// instance gave an EDID of at least 128 bytes.
bool ReadRegistryEdid(const char* monitorKeyPath, const char* driverKey, unsigned char* edid, char* description);
