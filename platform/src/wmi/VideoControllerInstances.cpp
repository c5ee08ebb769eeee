#include "wmi/VideoControllerInstances.h"

#include "display/DisplayModel.h"

#include <sim/Text.h>

#include <cwchar>
#include <optional>

namespace win32::wmi {
namespace {

std::optional<std::wstring> driverValue(const sim::DisplayAdapter& adapter, std::wstring_view name)
{
    for (const auto& [valueName, text] : adapter.driverValues)
        if (sim::equalsNoCase(valueName, name))
            return text;
    return std::nullopt;
}

// A property from the driver key, null (as WMI reports it) when the key lacks the value.
WmiProperty textOrNull(const wchar_t* name, CIMTYPE type, std::optional<std::wstring> text)
{
    if (!text)
        return {name, type, std::monostate{}};
    return {name, type, std::move(*text)};
}

// The driver key keeps the date as "M-D-YYYY"; WMI gives it as a CIM datetime,
// "YYYYMMDDhhmmss.mmmmmm+UUU". A date that does not read as one is left out.
std::optional<std::wstring> cimDate(const std::optional<std::wstring>& registryDate)
{
    if (!registryDate)
        return std::nullopt;
    unsigned month = 0, day = 0, year = 0;
    wchar_t rest = 0;
    if (std::swscanf(registryDate->c_str(), L"%u-%u-%u%lc", &month, &day, &year, &rest) != 3 || month < 1 ||
        month > 12 || day < 1 || day > 31 || year < 1601 || year > 9999)
        return std::nullopt;
    wchar_t text[32];
    std::swprintf(text, 32, L"%04u%02u%02u000000.000000-000", year, month, day);
    return text;
}

} // namespace

std::vector<WmiObject*> videoControllerObjects()
{
    std::vector<WmiObject*> objects;
    const sim::DisplayState state = display::displays().state();
    for (size_t i = 0; i < state.adapters.size(); ++i) {
        const sim::DisplayAdapter& adapter = state.adapters[i];
        objects.push_back(new WmiObject(
            L"Win32_VideoController",
            {
                {L"DeviceID", CIM_STRING, L"VideoController" + std::to_wstring(i + 1)},
                {L"Name", CIM_STRING, adapter.description},
                {L"Description", CIM_STRING, adapter.description},
                {L"PNPDeviceID", CIM_STRING, adapter.pnpId + L"\\" + adapter.instance},
                {L"Availability", CIM_UINT16, static_cast<LONG>(adapter.availability)},
                textOrNull(L"DriverDate", CIM_DATETIME, cimDate(driverValue(adapter, L"DriverDate"))),
                textOrNull(L"DriverVersion", CIM_STRING, driverValue(adapter, L"DriverVersion")),
                textOrNull(L"InstalledDisplayDrivers", CIM_STRING,
                           driverValue(adapter, L"Settings\\InstalledDisplayDrivers")),
            }));
    }
    return objects;
}

} // namespace win32::wmi
