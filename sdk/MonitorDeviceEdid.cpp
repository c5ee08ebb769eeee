/*
 * Reads a present monitor's EDID through SetupAPI. ReadMonitorEdid takes the device at a list
 * position, logs its description and opens its hardware registry key. ReadEdidValue then finds the
 * "EDID" value by enumerating the key's values and reads it at the size that enumeration reported.
 */
#include "MonitorDeviceEdid.h"

#include "ScopedHandle.h"
#include "SdkLog.h"

#include <cstring>

namespace {

// Finds the value named "EDID" among the key's values and reads all of it.
bool ReadEdidValue(HKEY key, std::vector<unsigned char>& edid)
{
    for (DWORD index = 0;; ++index) {
        char name[256];
        // Reset on every pass, because the call replaces it with the length of the name it found.
        DWORD nameLength = sizeof name;
        DWORD type = 0;
        DWORD size = 0;
        // With a null data pointer only the name, type and size come back; a name too long for the
        // 256-character buffer fails here and is skipped.
        const LSTATUS status = RegEnumValueA(key, index, name, &nameLength, nullptr, &type, nullptr, &size);
        if (status == ERROR_NO_MORE_ITEMS)
            return false;
        if (status != ERROR_SUCCESS || std::strcmp(name, "EDID") != 0)
            continue;
        SdkLog::Print(g_pProtocolLog, 0, "Found value EDID\n");
        // Sized from the enumeration; the query sets size to the bytes it wrote and the resize
        // trims to them, while a value of zero bytes counts as absent.
        edid.assign(size, 0);
        if (RegQueryValueExA(key, "EDID", nullptr, &type, edid.data(), &size) != ERROR_SUCCESS || size == 0) {
            edid.clear();
            return false;
        }
        edid.resize(size);
        return true;
    }
}

} // namespace

bool ReadMonitorEdid(DWORD position, std::vector<unsigned char>& edid)
{
    edid.clear();
    ScopedDeviceList devices(SetupDiGetClassDevsW(&GUID_DEVCLASS_MONITOR, nullptr, nullptr, DIGCF_PRESENT));
    if (!devices.valid())
        return false;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    if (!SetupDiEnumDeviceInfo(devices.get(), position, &device))
        return false;
    char description[256] = {};
    if (SetupDiGetDeviceRegistryPropertyA(devices.get(), &device, SPDRP_DEVICEDESC, nullptr,
                                          reinterpret_cast<PBYTE>(description), sizeof description, nullptr))
        SdkLog::Print(g_pProtocolLog, 0, "UID: %s\n", description);
    else
        SdkLog::Print(g_pProtocolLog, 0, "ERROR: %d\n", static_cast<int>(GetLastError()));
    // A failed open can show as INVALID_HANDLE_VALUE or as a null key, so both are refused.
    HKEY key = SetupDiOpenDevRegKey(devices.get(), &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == static_cast<HKEY>(INVALID_HANDLE_VALUE) || !key)
        return false;
    const bool found = ReadEdidValue(key, edid);
    RegCloseKey(key);
    return found;
}
