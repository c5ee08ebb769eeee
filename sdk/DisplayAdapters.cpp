/*
 * Finds the desktop's adapters through EnumDisplayDevicesA and the primary adapter's driver
 * version through the registry. GetAdapterDriverVersion chains the steps: GetPrimaryAdapter gives
 * the device id, findDriverVersion searches every instance key of every device class for a
 * matching "MatchingDeviceId", and the version found is also stored as a runtime setting. A
 * version already held skips the whole search.
 */
#include "DisplayAdapters.h"

#include "RegistryHelpers.h"
#include "RuntimeSettings.h"

#include <algorithm>
#include <cctype>

namespace {

// Opened under HKEY_LOCAL_MACHINE; class and instance keys are then opened relative to it.
constexpr char kDriverClassesKey[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\";

std::string upperCase(std::string text)
{
    // The cast to unsigned char keeps toupper defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The "DriverVersion" of the first driver key below the device classes whose non-empty
// "MatchingDeviceId" is part of `deviceId` (both upper-cased).
bool findDriverVersion(const std::string& deviceId, std::string& version)
{
    ScopedRegKey classes;
    if (classes.Open(HKEY_LOCAL_MACHINE, kDriverClassesKey, KEY_READ) != ERROR_SUCCESS)
        return false;
    std::vector<std::string> classNames;
    ListSubKeyNames(classes.get(), classNames);
    for (const std::string& className : classNames) {
        ScopedRegKey deviceClass;
        if (deviceClass.Open(classes.get(), className.c_str(), KEY_READ) != ERROR_SUCCESS)
            continue;
        std::vector<std::string> instances;
        ListSubKeyNames(deviceClass.get(), instances);
        for (const std::string& instanceName : instances) {
            ScopedRegKey instance;
            if (instance.Open(deviceClass.get(), instanceName.c_str(), KEY_READ) != ERROR_SUCCESS)
                continue;
            std::string matching;
            // An empty id is part of every device id: it names no device.
            if (ReadRegistryText(instance.get(), "MatchingDeviceId", matching) != ERROR_SUCCESS || matching.empty() ||
                deviceId.find(upperCase(matching)) == std::string::npos)
                continue;
            // A matching key without a usable version does not end the search; later keys are
            // still tried.
            if (ReadRegistryText(instance.get(), "DriverVersion", version) == ERROR_SUCCESS && !version.empty())
                return true;
        }
    }
    return false;
}

} // namespace

bool GetPrimaryAdapter(DISPLAY_DEVICEA& adapter)
{
    // Enumeration stops at the first index the call rejects; the first primary device found ends
    // the search.
    for (DWORD index = 0;; ++index) {
        DISPLAY_DEVICEA device{};
        device.cb = sizeof device;
        if (!EnumDisplayDevicesA(nullptr, index, &device, 0))
            return false;
        if (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) {
            adapter = device;
            // The adapter is filled even when its device id is empty and the answer is false.
            return adapter.DeviceID[0] != 0;
        }
    }
}

bool ListAttachedAdapters(std::vector<sAttachedAdapter>& adapters)
{
    for (DWORD index = 0;; ++index) {
        DISPLAY_DEVICEA device{};
        device.cb = sizeof device;
        if (!EnumDisplayDevicesA(nullptr, index, &device, 0))
            break;
        // The enumeration index is kept, so the stored indices may skip the numbers of adapters
        // that are not attached.
        if (device.StateFlags & (DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE))
            adapters.push_back({static_cast<int>(index), device});
    }
    // The vector is appended to, not cleared, so entries passed in also make the answer true.
    return !adapters.empty();
}

bool GetAdapterDriverVersion(std::string& version)
{
    if (!version.empty())
        return true;
    DISPLAY_DEVICEA primary{};
    if (!GetPrimaryAdapter(primary))
        return false;
    std::string found;
    // Both ids are upper-cased, so the substring match ignores case.
    if (!findDriverVersion(upperCase(primary.DeviceID), found))
        return false;
    version = found;
    // The setting is written only when a version was found.
    SetRuntimeString(kSettingDisplayDriverVersion, version.c_str());
    return true;
}
