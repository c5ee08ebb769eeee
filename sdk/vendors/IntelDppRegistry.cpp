/*
 * Reads and writes the Intel graphics driver's look-up table switches in the registry. The DPP key
 * under HKLM is created on demand and given the software or hardware switches, or is read for the
 * hardware one. The software table also needs bit 0x20 cleared in every Intel video key that holds
 * DisplayFeatureControl. That walk goes root, adapter, source key, and the prior value is kept in
 * a sibling value so that RestoreDisplayFeatureControl can write it back.
 */
#include "IntelDppRegistry.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* kDppKey = L"SOFTWARE\\Intel\\IGFX\\DPP";
constexpr const wchar_t* kFeatureValue = L"DisplayFeatureControl";
// Beside it: the value before the software table was switched on.
constexpr const wchar_t* kKeptFeatureValue = L"VMK_SavedDisplayFeatureControl";
// Cleared by ClearDisplayFeatureBit; other bits are kept, so 0x21 becomes 0x01.
constexpr DWORD kSoftwareLutBlocker = 0x20;
constexpr DWORD kCustomLutVersion = 106;
// CurrentControlSet and the control set it stands for, which holds the same video keys.
constexpr const wchar_t* kVideoRoots[] = {L"SYSTEM\\CurrentControlSet\\Control\\Video\\",
                                          L"SYSTEM\\ControlSet001\\Control\\Video\\"};
// Longest registry key name in characters; the buffer adds one for the NUL.
constexpr int kKeyNameLength = 255;

bool setDword(HKEY key, const wchar_t* name, DWORD value)
{
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

bool readDword(HKEY key, const wchar_t* name, DWORD& value)
{
    DWORD type = 0;
    DWORD size = sizeof value;
    // Missing values, values of another type and values of a size other than four bytes all count
    // as failures, so callers never see a partial read.
    return RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
           type == REG_DWORD && size == sizeof value;
}

// The names of the key's sub-keys.
std::vector<std::wstring> subKeys(HKEY key)
{
    std::vector<std::wstring> names;
    DWORD count = 0;
    // The sub-key count is taken once, and an index that fails to read is skipped rather than
    // ending the loop.
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr) != ERROR_SUCCESS)
        return names;
    for (DWORD i = 0; i < count; ++i) {
        wchar_t name[kKeyNameLength + 1] = {};
        DWORD length = kKeyNameLength + 1;
        // On success the length comes back without the NUL, so the string is built from exactly
        // the name's characters.
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
            names.emplace_back(name, length);
    }
    return names;
}

// Whether the video key belongs to an Intel adapter (vendor 8086 or 8088).
bool isIntelVideoKey(HKEY key)
{
    wchar_t matching[128] = {};
    // One wide character is held back, so the zero-filled array stays terminated even when the
    // stored string lacks its NUL.
    DWORD size = sizeof matching - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key, L"MatchingDeviceId", nullptr, &type, reinterpret_cast<BYTE*>(matching), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    // Compares the first 12 characters without regard to case; the device ID's text after the
    // vendor is ignored.
    return _wcsnicmp(matching, L"pci\\ven_8086", 12) == 0 || _wcsnicmp(matching, L"pci\\ven_8088", 12) == 0;
}

// Runs `change` on every Intel adapter's video key that holds "DisplayFeatureControl".
template <class Change>
void forEachIntelVideoKey(Change change)
{
    for (const wchar_t* root : kVideoRoots) {
        HKEY video = nullptr;
        // A root that cannot be opened is skipped, and the other root is still walked.
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, root, 0, KEY_READ, &video) != ERROR_SUCCESS)
            continue;
        for (const std::wstring& adapter : subKeys(video)) {
            HKEY adapterKey = nullptr;
            if (RegOpenKeyExW(video, adapter.c_str(), 0, KEY_READ, &adapterKey) != ERROR_SUCCESS)
                continue;
            for (const std::wstring& source : subKeys(adapterKey)) {
                HKEY sourceKey = nullptr;
                // Only the source key is opened for writing, because `change` writes there.
                if (RegOpenKeyExW(adapterKey, source.c_str(), 0, KEY_READ | KEY_WRITE, &sourceKey) != ERROR_SUCCESS)
                    continue;
                DWORD value = 0;
                // `change` runs only on keys that are both Intel keys and hold a DWORD
                // DisplayFeatureControl.
                if (isIntelVideoKey(sourceKey) && readDword(sourceKey, kFeatureValue, value))
                    change(sourceKey, value);
                RegCloseKey(sourceKey);
            }
            RegCloseKey(adapterKey);
        }
        RegCloseKey(video);
    }
}

} // namespace

namespace IntelDpp {

bool WriteSoftwareLutSwitches(int value)
{
    HKEY key = nullptr;
    // Creates the key when it is missing; failure here usually means the process lacks rights,
    // hence the message.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kDppKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        std::printf("\n\nTo ENABLE or DISABLE Software 3D LUT run with elevated priveledges.\n\n");
        return false;
    }
    const DWORD switchValue = static_cast<DWORD>(value);
    // The && chain stops at the first failed write, and the later values are left as they were.
    bool written = setDword(key, L"SupportedDPP", switchValue) && setDword(key, L"EnabledDPP", switchValue) &&
                   setDword(key, L"CustomLUTVersion", kCustomLutVersion) && setDword(key, L"SupportedCustomLUT", 1);
    // EnabledDPP passes through 0 and ends at 1 for any non-zero value: value 2 writes
    // SupportedDPP 2, then EnabledDPP 2, 0 and finally 1.
    written = written && setDword(key, L"EnabledDPP", 0);
    if (value != 0)
        written = written && setDword(key, L"EnabledDPP", 1);
    RegCloseKey(key);
    return written;
}

bool WriteHardwareLutSwitch(int flag)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kDppKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        std::printf("\n\nTo ENABLE or DISABLE hardware 3D LUT run with elevated priveledges.\n\n");
        return false;
    }
    // The hardware switch is also written as 0 first, then set to 1 when the flag is non-zero.
    bool written = setDword(key, L"EnableHardware3DLUT", 0);
    if (flag != 0)
        written = written && setDword(key, L"EnableHardware3DLUT", 1);
    RegCloseKey(key);
    return written;
}

bool HardwareLutEnabled()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDppKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD value = 0;
    // A missing key, a missing value or a non-DWORD value all read as off.
    const bool enabled = readDword(key, L"EnableHardware3DLUT", value) && value != 0;
    RegCloseKey(key);
    return enabled;
}

void ClearDisplayFeatureBit()
{
    forEachIntelVideoKey([](HKEY key, DWORD value) {
        DWORD kept = 0;
        // The first value found is the driver's own; a second switch-on must not overwrite it.
        if (!readDword(key, kKeptFeatureValue, kept))
            setDword(key, kKeptFeatureValue, value);
        std::printf("DisplayFeatureControl before: 0x%x ", static_cast<unsigned>(value));
        value &= ~kSoftwareLutBlocker;
        std::printf("after: 0x%x \n", static_cast<unsigned>(value));
        setDword(key, kFeatureValue, value);
    });
}

void RestoreDisplayFeatureControl()
{
    forEachIntelVideoKey([](HKEY key, DWORD) {
        DWORD kept = 0;
        // Keys that have no kept value are left untouched.
        if (!readDword(key, kKeptFeatureValue, kept))
            return;
        // The kept value is deleted only after the restore write succeeds, so a failed restore
        // leaves it for the next attempt.
        if (setDword(key, kFeatureValue, kept))
            RegDeleteValueW(key, kKeptFeatureValue);
    });
}

} // namespace IntelDpp
