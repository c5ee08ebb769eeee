#include "AdapterDriverQuery.h"

#include "DebugPrint.h"
#include "DisplayAdapterDriver.h"
#include "UrlQuery.h"

#include <windows.h>
#include <devguid.h>
#include <setupapi.h>

namespace VMK {
namespace {

void addDriverValues(UrlQuery& query, HKEY driverKey, const std::wstring& number)
{
    const struct {
        const wchar_t* value;
        const wchar_t* key;
    } fields[] = {
        {L"Ver", L"&NVer"},
        {L"ReleaseVersion", L"&NRelVer"},
        {L"DriverDesc", L"&NDrvDesc"},
        {L"DriverDate", L"&NDrvDate"},
    };
    for (const auto& field : fields)
        if (const std::optional<std::wstring> text = AdapterDriverText(driverKey, nullptr, field.value))
            query.add(field.key + number + L"=", *text);
    if (const std::optional<std::wstring> drivers = AdapterDriverText(driverKey, L"Settings", L"InstalledDisplayDrivers"))
        query.add(L"&IDD" + number + L"=", *drivers);
}

} // namespace

std::wstring BuildAdapterDriverQuery()
{
    const HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_DISPLAY, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE) {
        DebugPrint(L"[BuildAdapterDriverQuery] SetupDiGetClassDevs failed: %u\n", static_cast<unsigned>(GetLastError()));
        return {};
    }
    UrlQuery query(kDriverQueryMaxLength);
    for (DWORD index = 0;; ++index) {
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof device;
        if (!SetupDiEnumDeviceInfo(devices, index, &device))
            break; // ERROR_NO_MORE_ITEMS after the last adapter
        const std::wstring number = index == 0 ? std::wstring() : std::to_wstring(index);
        query.add(L"&NDevDesc" + number + L"=", AdapterDeviceDescription(devices, device));
        const HKEY driverKey = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_READ);
        if (driverKey != static_cast<HKEY>(INVALID_HANDLE_VALUE)) {
            addDriverValues(query, driverKey, number);
            RegCloseKey(driverKey);
        }
    }
    SetupDiDestroyDeviceInfoList(devices);
    return query.text();
}

} // namespace VMK
