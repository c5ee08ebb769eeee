// SetupDiOpenDevRegKey: an adapter's driver key in the machine's registry.
#include "DeviceInfoLists.h"

#include <sim/AdapterDriverKeys.h>

using namespace win32::setupapi;

HKEY WINAPI SetupDiOpenDevRegKey(HDEVINFO devices, PSP_DEVINFO_DATA device, DWORD scope, DWORD, DWORD keyType,
                                 REGSAM access)
{
    const std::optional<DeviceInfo> found = deviceOf(devices, device);
    if (!found)
        return static_cast<HKEY>(INVALID_HANDLE_VALUE);
    // Only the driver key of the global configuration is kept for a device here.
    if (keyType != DIREG_DRV || (scope != DICS_FLAG_GLOBAL && scope != DICS_FLAG_CONFIGSPECIFIC)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return static_cast<HKEY>(INVALID_HANDLE_VALUE);
    }
    sim::Machine::current().component<sim::AdapterDriverKeys>();
    HKEY key = nullptr;
    const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, sim::AdapterDriverKeys::keyPath(found->adapterIndex).c_str(),
                                         0, access, &key);
    if (status != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(status));
        return static_cast<HKEY>(INVALID_HANDLE_VALUE);
    }
    return key;
}
