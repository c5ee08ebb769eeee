// SetupDiGetClassDevsW and friends over the machine's display adapters and monitors.
#include "DeviceInfoLists.h"

#include <sim/Displays.h>
#include <sim/Text.h>

#include <cstring>
#include <string>

using namespace win32::setupapi;

namespace {

// Class GUID texts answered for SPDRP_CLASSGUID; the display one is also the stem of an adapter's
// driver key.
const wchar_t* const kDisplayClassGuid = L"{4d36e968-e325-11ce-bfc1-08002be10318}";
const wchar_t* const kMonitorClassGuid = L"{4d36e96e-e325-11ce-bfc1-08002be10318}";

// A property's value: its registry type and its strings (one for REG_SZ, the list for REG_MULTI_SZ).
struct Property {
    DWORD type;
    std::vector<std::wstring> strings;
};

// Uppercase hexadecimal padded with zeros to the given width; for example hex(0x1A2, 4) gives
// "01A2".
std::wstring hex(unsigned value, int digits)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"%0*X", digits, value);
    return text;
}

// Four-digit decimal instance, so adapter index 3 gives "0003".
std::wstring driverInstance(size_t adapterIndex)
{
    wchar_t text[8];
    std::swprintf(text, 8, L"%04zu", adapterIndex);
    return text;
}

// The first driver value whose name matches case-insensitively wins; no match answers nullopt.
std::optional<std::wstring> driverValue(const sim::DisplayAdapter& adapter, std::wstring_view name)
{
    for (const auto& [valueName, text] : adapter.driverValues)
        if (sim::equalsNoCase(valueName, name))
            return text;
    return std::nullopt;
}

// The hardware ids Windows lists for a PCI display adapter, most specific first.
std::vector<std::wstring> hardwareIds(const sim::DisplayAdapter& adapter)
{
    // Built from the numeric ids, not from pnpId, so these entries always have the four-digit VEN_
    // and DEV_ form.
    const std::wstring device = L"PCI\\VEN_" + hex(adapter.vendorId, 4) + L"&DEV_" + hex(adapter.deviceId, 4);
    std::vector<std::wstring> ids{adapter.pnpId};
    // For a pnpId of "PCI\VEN_1234&DEV_5678&REV_A1" with matching ids the list is that id,
    // "PCI\VEN_1234&DEV_5678", then the same with "&CC_030000" and "&CC_0300"; without "&REV_" the
    // second entry is left out, giving three.
    const size_t revision = adapter.pnpId.rfind(L"&REV_");
    if (revision != std::wstring::npos)
        ids.push_back(adapter.pnpId.substr(0, revision));
    ids.push_back(device + L"&CC_030000");
    ids.push_back(device + L"&CC_0300");
    return ids;
}

// A monitor answers seven properties: description, hardware id, compatible id, class, class GUID,
// driver and manufacturer; any other property is nullopt, which getProperty turns into
// ERROR_INVALID_DATA.
std::optional<Property> monitorProperty(const sim::MonitorInstance& monitor, DWORD property)
{
    switch (property) {
    case SPDRP_DEVICEDESC:
        return Property{REG_SZ, {monitor.deviceDesc}};
    case SPDRP_HARDWAREID:
        return Property{REG_MULTI_SZ, {L"MONITOR\\" + monitor.model}};
    case SPDRP_COMPATIBLEIDS:
        return Property{REG_MULTI_SZ, {L"*PNP09FF"}};
    case SPDRP_CLASS:
        return Property{REG_SZ, {L"Monitor"}};
    case SPDRP_CLASSGUID:
        return Property{REG_SZ, {kMonitorClassGuid}};
    case SPDRP_DRIVER:
        return Property{REG_SZ, {monitor.driver}};
    case SPDRP_MFG:
        return Property{REG_SZ, {L"(Standard monitor types)"}};
    default:
        return std::nullopt;
    }
}

// An entry with a monitor is answered wholly by monitorProperty; its adapter field is empty and
// never read.
std::optional<Property> propertyOf(const DeviceInfo& device, DWORD property)
{
    if (device.monitor)
        return monitorProperty(*device.monitor, property);
    switch (property) {
    case SPDRP_DEVICEDESC:
        return Property{REG_SZ, {device.adapter.description}};
    case SPDRP_HARDWAREID:
        return Property{REG_MULTI_SZ, hardwareIds(device.adapter)};
    case SPDRP_COMPATIBLEIDS:
        return Property{REG_MULTI_SZ, {L"PCI\\CC_030000", L"PCI\\CC_0300"}};
    case SPDRP_CLASS:
        return Property{REG_SZ, {L"Display"}};
    case SPDRP_CLASSGUID:
        return Property{REG_SZ, {kDisplayClassGuid}};
    case SPDRP_DRIVER:
        // For example adapter index 1 gives the display class GUID, a backslash, then "0001".
        return Property{REG_SZ, {std::wstring(kDisplayClassGuid) + L"\\" + driverInstance(device.adapterIndex)}};
    case SPDRP_MFG:
        // The manufacturer exists only when the driver values hold ProviderName; without it the
        // property is missing.
        if (auto provider = driverValue(device.adapter, L"ProviderName"))
            return Property{REG_SZ, {*provider}};
        return std::nullopt;
    default:
        return std::nullopt; // a property the device does not have
    }
}

// Copies a property in the caller's form (wide or the ANSI code page) with Windows' rules
// for a short buffer.
template <class Char>
BOOL copyProperty(const Property& value, PDWORD dataType, PBYTE buffer, DWORD bufferSize, PDWORD requiredSize)
{
    // The char form converts each string with sim::toUtf8; every string gets its own terminator.
    std::basic_string<Char> data;
    for (const std::wstring& text : value.strings) {
        if constexpr (sizeof(Char) == 1)
            data += sim::toUtf8(text);
        else
            data += text;
        data.push_back(Char{});
    }
    // For example REG_MULTI_SZ {"A", "BC"} in wide form is A, 0, B, C, 0, 0: 6 characters, 12
    // bytes; REG_SZ "Monitor" is 8 characters, 16 bytes.
    if (value.type == REG_MULTI_SZ)
        data.push_back(Char{}); // the list's own terminator
    const DWORD bytes = static_cast<DWORD>(data.size() * sizeof(Char));
    // Type and size are written even when the buffer is short, so a first call with no buffer
    // tells the caller how much to allocate.
    if (dataType)
        *dataType = value.type;
    if (requiredSize)
        *requiredSize = bytes;
    // A short buffer receives nothing; the copy is all or none.
    if (!buffer || bufferSize < bytes) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, data.data(), bytes);
    return TRUE;
}

template <class Char>
BOOL getProperty(HDEVINFO devices, PSP_DEVINFO_DATA device, DWORD property, PDWORD dataType, PBYTE buffer,
                 DWORD bufferSize, PDWORD requiredSize)
{
    // deviceOf has already set the last error when it answers nullopt.
    const std::optional<DeviceInfo> found = deviceOf(devices, device);
    if (!found)
        return FALSE;
    const std::optional<Property> value = propertyOf(*found, property);
    if (!value) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    return copyProperty<Char>(*value, dataType, buffer, bufferSize, requiredSize);
}

} // namespace

HDEVINFO WINAPI SetupDiGetClassDevsW(const GUID* classGuid, PCWSTR enumerator, HWND, DWORD flags)
{
    // Without DIGCF_ALLCLASSES a class GUID is required; DIGCF_DEVICEINTERFACE is refused in every
    // case.
    if ((!classGuid && !(flags & DIGCF_ALLCLASSES)) || (flags & DIGCF_DEVICEINTERFACE)) {
        // Device interfaces are not listed on this machine; only device setup classes are.
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::vector<DeviceInfo> devices;
    // The display state is copied now, so later changes to the machine do not reach this set.
    const sim::DisplayState state = sim::Machine::current().component<sim::Displays>().state();
    // With DIGCF_ALLCLASSES the GUID is never dereferenced, so a null classGuid is allowed there.
    const bool adapters = (flags & DIGCF_ALLCLASSES) || *classGuid == GUID_DEVCLASS_DISPLAY;
    // Adapters come first, so their list positions equal their adapterIndex; any enumerator other
    // than PCI or DISPLAY yields an empty set with a valid handle.
    if (adapters && (!enumerator || sim::equalsNoCase(enumerator, L"PCI")))
        for (size_t i = 0; i < state.adapters.size(); ++i)
            devices.push_back(DeviceInfo{i, state.adapters[i], std::nullopt});
    // Monitors in the machine's order; without DIGCF_PRESENT also those Windows remembers.
    const bool monitors = (flags & DIGCF_ALLCLASSES) || *classGuid == GUID_DEVCLASS_MONITOR;
    if (monitors && (!enumerator || sim::equalsNoCase(enumerator, L"DISPLAY"))) {
        if (flags & DIGCF_PRESENT) {
            for (const sim::DisplayMonitor& monitor : state.monitors)
                if (monitor.connected)
                    devices.push_back(DeviceInfo{0, {}, monitor.registry});
        } else {
            for (sim::MonitorInstance& instance : sim::Machine::current().component<sim::Displays>().registryInstances())
                devices.push_back(DeviceInfo{0, {}, std::move(instance)});
        }
    }
    return addList(std::move(devices));
}

// Callers walk memberIndex up from 0 until ERROR_NO_MORE_ITEMS; the handle is checked before the
// structure, and the structure before the index.
BOOL WINAPI SetupDiEnumDeviceInfo(HDEVINFO devices, DWORD memberIndex, PSP_DEVINFO_DATA device)
{
    const std::optional<std::vector<DeviceInfo>> list = devicesOf(devices);
    if (!list) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!device || device->cbSize != sizeof(SP_DEVINFO_DATA)) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return FALSE;
    }
    if (memberIndex >= list->size()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    device->ClassGuid = (*list)[memberIndex].monitor ? GUID_DEVCLASS_MONITOR : GUID_DEVCLASS_DISPLAY;
    // DevInst is the index plus one and Reserved the index itself, the pair deviceOf requires;
    // index 0 gives DevInst 1.
    device->DevInst = memberIndex + 1;
    device->Reserved = memberIndex;
    return TRUE;
}

BOOL WINAPI SetupDiGetDeviceRegistryPropertyW(HDEVINFO devices, PSP_DEVINFO_DATA device, DWORD property,
                                              PDWORD dataType, PBYTE buffer, DWORD bufferSize, PDWORD requiredSize)
{
    return getProperty<wchar_t>(devices, device, property, dataType, buffer, bufferSize, requiredSize);
}

BOOL WINAPI SetupDiGetDeviceRegistryPropertyA(HDEVINFO devices, PSP_DEVINFO_DATA device, DWORD property,
                                              PDWORD dataType, PBYTE buffer, DWORD bufferSize, PDWORD requiredSize)
{
    return getProperty<char>(devices, device, property, dataType, buffer, bufferSize, requiredSize);
}

BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO devices)
{
    // An unknown or already destroyed handle fails with ERROR_INVALID_HANDLE.
    if (!removeList(devices)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
