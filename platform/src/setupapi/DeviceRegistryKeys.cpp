// SetupDiOpenDevRegKey: an adapter's driver key, a monitor's hardware key ("Device Parameters"
// of its instance, which holds its EDID) or driver key in the machine's registry.
#include "DeviceInfoLists.h"

#include <sim/AdapterDriverKeys.h>

#include <string>

using namespace win32::setupapi;

HKEY WINAPI SetupDiOpenDevRegKey(HDEVINFO devices, PSP_DEVINFO_DATA device, DWORD scope, DWORD, DWORD keyType,
                                 REGSAM access)
{
    const std::optional<DeviceInfo> found = deviceOf(devices, device);
    if (!found)
        return static_cast<HKEY>(INVALID_HANDLE_VALUE);
    // Only the keys of the global configuration are kept here, and an adapter's driver key.
    const bool monitorKey = found->monitor && (keyType == DIREG_DEV || keyType == DIREG_DRV);
    if ((!monitorKey && keyType != DIREG_DRV) || (scope != DICS_FLAG_GLOBAL && scope != DICS_FLAG_CONFIGSPECIFIC)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return static_cast<HKEY>(INVALID_HANDLE_VALUE);
    }
    std::wstring path;
    if (found->monitor && keyType == DIREG_DEV)
        path = L"SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\" + found->monitor->model + L"\\" +
               found->monitor->instance + L"\\Device Parameters";
    else if (found->monitor)
        path = L"SYSTEM\\CurrentControlSet\\Control\\Class\\" + found->monitor->driver;
    else {
        sim::Machine::current().component<sim::AdapterDriverKeys>();
        path = sim::AdapterDriverKeys::keyPath(found->adapterIndex);
    }
    HKEY key = nullptr;
    const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, &key);
    if (status != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(status));
        return static_cast<HKEY>(INVALID_HANDLE_VALUE);
    }
    return key;
}
