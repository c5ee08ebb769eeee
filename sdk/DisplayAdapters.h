#pragma once
// The graphics adapters as the display-device enumeration lists them, and the version of the
// primary adapter's driver.
#include <windows.h>

#include <string>
#include <vector>

// An adapter attached to the desktop.
struct sAttachedAdapter {
    int index;               // its place in the display-device enumeration
    DISPLAY_DEVICEA device;
};

// A display-device record ready for EnumDisplayDevicesA: zeroed, with its size set.
inline DISPLAY_DEVICEA EmptyDisplayDevice()
{
    DISPLAY_DEVICEA device{};
    device.cb = sizeof device;
    return device;
}

// The first adapter with the primary flag; true when its device id is not empty.
bool GetPrimaryAdapter(DISPLAY_DEVICEA& adapter);
// Every adapter attached to the desktop or primary, in enumeration order; true when there is one.
bool ListAttachedAdapters(std::vector<sAttachedAdapter>& adapters);
// When `version` is empty: the "DriverVersion" of the display-driver key whose
// "MatchingDeviceId" the primary adapter's device id contains, also kept as the runtime setting
// "WrapperDisplayDriverVersion". True when `version` holds a version (also one given).
bool GetAdapterDriverVersion(std::string& version);
