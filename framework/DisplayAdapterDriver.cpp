/*
 * Reads adapter facts through SetupAPI: a device's description property, text values of its driver
 * key, and, for the first present display adapter, its description and driver date. Reads use
 * fixed buffers of 512 characters. A value that does not fit fails the read and gives an empty or
 * absent text.
 */
#include "DisplayAdapterDriver.h"

#include "DebugPrint.h"

#include <devguid.h>

#include <cstdio>

namespace VMK {
namespace {

// Longest text read from a property or a driver value, with its null character.
constexpr DWORD kMaxValueLength = 512;

// "M-D-YYYY" as a CIM datetime at midnight UTC; empty for any other text.
std::wstring cimDate(const std::wstring& date)
{
    // The %lc after the year matches only trailing text, which makes the count 4. So "3-21-2024x"
    // is rejected, and "3-21-2024" gives 3 and becomes "20240321000000.000000-000".
    unsigned month = 0, day = 0, year = 0;
    wchar_t rest = 0;
    if (std::swscanf(date.c_str(), L"%u-%u-%u%lc", &month, &day, &year, &rest) != 3 || month < 1 || month > 12 ||
        day < 1 || day > 31 || year < 1601 || year > 9999)
        return {};
    wchar_t text[32] = {};
    std::swprintf(text, std::size(text), L"%04u%02u%02u000000.000000-000", year, month, day);
    return text;
}

} // namespace

std::wstring AdapterDeviceDescription(HDEVINFO devices, SP_DEVINFO_DATA& device)
{
    WCHAR text[kMaxValueLength] = {};
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_DEVICEDESC, &type, reinterpret_cast<PBYTE>(text),
                                           sizeof text, nullptr) ||
        type != REG_SZ)
        return {};
    // The property may come back without a null character at the buffer's end, so the last slot is
    // forced to 0.
    text[kMaxValueLength - 1] = 0;
    return text;
}

std::optional<std::wstring> AdapterDriverText(HKEY driverKey, const wchar_t* subKey, const wchar_t* name)
{
    WCHAR text[kMaxValueLength] = {};
    DWORD size = sizeof text;
    // A multi-string is accepted; the text keeps only what comes before its first null, so a list
    // yields its first string.
    if (RegGetValueW(driverKey, subKey, name, RRF_RT_REG_SZ | RRF_RT_REG_MULTI_SZ, nullptr, text, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    // The value may be stored without a terminator; the last slot is forced to 0.
    text[kMaxValueLength - 1] = 0;
    return std::wstring(text);
}

GraphicsDriverTexts FirstGraphicsDriverTexts()
{
    GraphicsDriverTexts texts;
    const HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_DISPLAY, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE) {
        DebugPrint(L"[FirstGraphicsDriverTexts] SetupDiGetClassDevs failed: %u\n",
                   static_cast<unsigned>(GetLastError()));
        return texts;
    }
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    // Only index 0 is read; with no present display adapter, both texts stay empty.
    if (SetupDiEnumDeviceInfo(devices, 0, &device)) {
        texts.description = AdapterDeviceDescription(devices, device);
        const HKEY driverKey = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_READ);
        // SetupDiOpenDevRegKey reports failure as INVALID_HANDLE_VALUE, not null.
        if (driverKey != static_cast<HKEY>(INVALID_HANDLE_VALUE)) {
            // An unreadable or malformed date leaves the date empty while the description stays.
            if (const std::optional<std::wstring> date = AdapterDriverText(driverKey, nullptr, L"DriverDate"))
                texts.date = cimDate(*date);
            RegCloseKey(driverKey);
        }
    }
    SetupDiDestroyDeviceInfoList(devices);
    return texts;
}

} // namespace VMK
