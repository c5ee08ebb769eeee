/*
 * Finds a monitor's EDID in the registry. ReadRegistryEdid opens the model key, lists its instance
 * sub-keys and walks them from the last, comparing each instance's "Driver" text with the
 * caller's. The first match goes to readInstance, which copies the description and the EDID base
 * block from that instance's "Device Parameters" key. Each step is logged at level 5.
 */
#include "RegistryEdid.h"

#include "RegistryHelpers.h"
#include "SdkDebugLog.h"
#include "SdkLog.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kTraceLevel = 5;

bool sameText(const std::string& a, const char* b)
{
    // Compares the 8-bit texts without regard to case.
    return _stricmp(a.c_str(), b) == 0;
}

// The instance's description and EDID; false when it keeps no whole EDID base block.
bool readInstance(HKEY instance, const std::string& instancePath, unsigned char* edid, char* description)
{
    std::string text;
    // A missing description is no failure: the output then stays empty and the EDID is still read.
    if (ReadRegistryText(instance, "DeviceDesc", text) == ERROR_SUCCESS) {
        // Cut to fit the 300-byte output and always terminated.
        std::snprintf(description, kRegistryDescriptionSize, "%s", text.c_str());
        SdkLog::Print(g_pCallLog, kTraceLevel, "Got device description from Registry.\n");
    }
    ScopedRegKey parameters;
    if (parameters.Open(HKEY_LOCAL_MACHINE, (instancePath + "\\Device Parameters").c_str(), KEY_READ) !=
        ERROR_SUCCESS) {
        SdkLog::Print(g_pCallLog, kTraceLevel, "Failed to open 'Device Parameters' key.\n");
        return false;
    }
    // Monitors keep 256 bytes and more; the whole value is read and its base block kept.
    std::vector<unsigned char> bytes;
    // A value under 128 bytes fails; from a longer one only the first 128 bytes are copied below.
    if (ReadRegistryBytes(parameters.get(), "EDID", bytes) != ERROR_SUCCESS ||
        bytes.size() < static_cast<size_t>(kRegistryEdidSize))
        return false;
    std::memcpy(edid, bytes.data(), kRegistryEdidSize);
    SdkLog::Print(g_pCallLog, kTraceLevel, "Got EDID from Registry.\n");
    DebugLogHex(edid, kRegistryEdidSize);
    return true;
}

} // namespace

bool ReadRegistryEdid(const char* monitorKeyPath, const char* driverKey, unsigned char* edid, char* description)
{
    SdkLog::Print(g_pCallLog, kTraceLevel, "Beginning enumeration of monitor Registry keys\n");
    SdkLog::Print(g_pCallLog, kTraceLevel, "Primary monitor key is \"%s\"\n", monitorKeyPath ? monitorKeyPath : "");
    // The null check follows the log lines, so a null path is still logged, as an empty text.
    if (!monitorKeyPath || !edid || !description)
        return false;
    // Cleared before any registry access, so a failure before a match is found leaves both outputs
    // zeroed.
    std::memset(edid, 0, kRegistryEdidSize);
    std::memset(description, 0, kRegistryDescriptionSize);
    ScopedRegKey model;
    if (model.Open(HKEY_LOCAL_MACHINE, monitorKeyPath, KEY_READ) != ERROR_SUCCESS) {
        SdkLog::Print(g_pCallLog, kTraceLevel, "Failed to open primary monitor key.\n");
        return false;
    }
    DWORD subKeyCount = 0;
    // The count is only logged; the walk uses the names listed below.
    if (RegQueryInfoKeyA(model.get(), nullptr, nullptr, nullptr, &subKeyCount, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        SdkLog::Print(g_pCallLog, kTraceLevel, "Failed to get number of monitor subkeys.\n");
        return false;
    }
    SdkLog::Print(g_pCallLog, kTraceLevel, "Number of monitor subkeys is %d\n", static_cast<int>(subKeyCount));
    std::vector<std::string> instances;
    ListSubKeyNames(model.get(), instances);
    // The test i-- > 0 checks before it decrements, so the loop visits the last index down to 0
    // and an empty list runs no pass.
    for (size_t i = instances.size(); i-- > 0;) {
        SdkLog::Print(g_pCallLog, kTraceLevel, "Subkey %d is \"%s\".\n", static_cast<int>(i), instances[i].c_str());
        const std::string instancePath = std::string(monitorKeyPath) + "\\" + instances[i];
        ScopedRegKey instance;
        std::string driver;
        // An instance that cannot be opened or has no text "Driver" value is skipped.
        if (instance.Open(HKEY_LOCAL_MACHINE, instancePath.c_str(), KEY_READ) != ERROR_SUCCESS ||
            ReadRegistryText(instance.get(), "Driver", driver) != ERROR_SUCCESS)
            continue;
        SdkLog::Print(g_pCallLog, kTraceLevel, "Driver value is \"%s\".\n", driver.c_str());
        // A null driverKey matches no instance, so the walk ends with false.
        if (!driverKey || !sameText(driver, driverKey)) {
            SdkLog::Print(g_pCallLog, kTraceLevel, "Driver value doesn't match Registry value.\n");
            continue;
        }
        // The first match ends the walk: when its EDID cannot be read, the earlier instances are
        // not tried.
        return readInstance(instance.get(), instancePath, edid, description);
    }
    return false;
}
