#include "RegistryEdidLookup.h"

#include <RegistryKey.h>
#include <SettingsStorage.h>

#include <cwchar>
#include <vector>

namespace VMK {

namespace {

constexpr const wchar_t* kEnumDisplayKey = L"System\\CurrentControlSet\\Enum\\Display\\";
// Instance key names are device instance ids, which Windows limits to this length.
constexpr DWORD kMaxInstanceNameLength = 260;

} // namespace

RegistryEdidLookup::DeviceKeys RegistryEdidLookup::parseDeviceId(const std::wstring& deviceId)
{
    const size_t firstSeparator = deviceId.find(L'\\');
    const std::wstring rest = firstSeparator == std::wstring::npos ? deviceId : deviceId.substr(firstSeparator + 1);

    DeviceKeys keys;
    const size_t separator = rest.find(L'\\');
    // The model ends at the first '&' or separator: an '&' further on (in the driver key) must
    // not pull the driver key's path into the model's key name.
    keys.model = rest.substr(0, rest.find_first_of(L"&\\"));
    if (separator != std::wstring::npos)
        keys.driverKey = rest.substr(separator + 1);
    return keys;
}

std::optional<RegistryEdidLookup::InstanceEdid> RegistryEdidLookup::find(const std::wstring& deviceId)
{
    const DeviceKeys keys = parseDeviceId(deviceId);
    const RegistryKey model =
        RegistryKey::open(HKEY_LOCAL_MACHINE, kEnumDisplayKey + keys.model, KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS);
    if (!model.valid())
        return std::nullopt;
    DWORD instanceCount = 0;
    if (RegQueryInfoKeyW(model.get(), nullptr, nullptr, nullptr, &instanceCount, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return std::nullopt;

    // The newest instances come last; walk from there.
    for (DWORD index = instanceCount; index-- > 0;) {
        WCHAR name[kMaxInstanceNameLength + 1];
        DWORD nameLength = kMaxInstanceNameLength + 1;
        if (RegEnumKeyExW(model.get(), index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            continue;
        const std::wstring instance(name, nameLength);

        DWORD type = REG_NONE;
        std::vector<BYTE> data;
        const RegistryKey instanceKey = RegistryKey::open(model.get(), instance, KEY_QUERY_VALUE);
        if (!instanceKey.valid() || !instanceKey.queryValue(L"Driver", type, data))
            continue;
        if (_wcsicmp(textOfValue(data).c_str(), keys.driverKey.c_str()) != 0)
            continue;

        const RegistryKey parameters = RegistryKey::open(model.get(), instance + L"\\Device Parameters", KEY_QUERY_VALUE);
        if (!parameters.valid() || !parameters.queryValue(L"EDID", type, data))
            continue;
        if (const std::optional<EdidBlock> edid = EdidDecoder::baseBlock(data.data(), data.size()))
            return InstanceEdid{*edid, instance};
    }
    return std::nullopt;
}

} // namespace VMK
