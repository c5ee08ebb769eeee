/*
 * Reads and writes runtime settings in the registry. Each operation finds the row for a key, lets
 * SelectRuntimeKey store the sub-key for the row's kind in g_runtimeSubKey, and then opens that
 * sub-key in the hive the row's scope picks. The sub-key stays set after the call, so a row of
 * kind 5 is looked up under whatever sub-key the lookup before it chose.
 */
#include "RuntimeSettings.h"

#include "RegistryHelpers.h"
#include "SdkApplication.h"
#include "SdkDebugLog.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kSubKeyCapacity = 260;

char g_runtimeSubKey[kSubKeyCapacity] = "Software\\Vellmark, Inc.\\Orbelle";

HKEY hiveOf(const sRuntimeSetting& row)
{
    // Scope 1 means the machine hive; every other scope, 3 included, starts in the user hive.
    return row.scope == kRuntimeScopeMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// Copies text into a buffer of `size` bytes, cut to fit and terminated.
void copyTerminated(const std::string& text, char* buffer, int size)
{
    // The size must be at least 1; for example "abcdef" into 4 bytes gives "abc".
    const size_t length = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = 0;
}

// The setting's text below the current sub-key of `hive`; false when the key cannot be opened
// or holds no such text value.
bool readText(HKEY hive, const sRuntimeSetting& row, REGSAM view, char* buffer, int size)
{
    ScopedRegKey key;
    if (key.Open(hive, g_runtimeSubKey, KEY_READ | view) != ERROR_SUCCESS)
        return false;
    std::string text;
    if (ReadRegistryText(key.get(), row.name, text) != ERROR_SUCCESS)
        return false;
    copyTerminated(text, buffer, size);
    return true;
}

bool readSetting(const sRuntimeSetting& row, const char* path, REGSAM view, char* buffer, int size)
{
    // Must run before readText, which opens whatever sub-key is current.
    SelectRuntimeKey(row, path);
    if (readText(hiveOf(row), row, view, buffer, size))
        return true;
    // Only scope 3 goes on to the machine hive after the user hive fails.
    if (row.scope == kRuntimeScopeUserThenMachine) {
        ScopedRegKey machine;
        // Opened only to test that the key exists; readText opens it again itself.
        if (machine.Open(HKEY_LOCAL_MACHINE, g_runtimeSubKey, KEY_READ | view) != ERROR_SUCCESS) {
            copyTerminated(row.defaultText ? row.defaultText : "", buffer, size);
            return true;
        }
        if (readText(HKEY_LOCAL_MACHINE, row, view, buffer, size))
            return true;
    }
    // The default is copied on every failing path, so the caller's buffer always holds terminated
    // text.
    copyTerminated(row.defaultText ? row.defaultText : "", buffer, size);
    return false;
}

} // namespace

const sRuntimeSetting* FindRuntimeSetting(int key)
{
    // A linear search in which the first row with the key wins.
    for (const sRuntimeSetting& row : RuntimeSettings()) {
        if (row.key == key)
            return &row;
    }
    return nullptr;
}

const char* CurrentRuntimeSubKey()
{
    return g_runtimeSubKey;
}

bool SelectRuntimeKey(const sRuntimeSetting& row, const char* path)
{
    const char* subKey = nullptr;
    switch (row.kind) {
    // Kind 5 leaves the stored sub-key as it is.
    case kRuntimeKindPreviousKey: return true;
    case kRuntimeKindGivenPath: subKey = path ? path : ""; break;
    case kRuntimeKindRpc: subKey = "Software\\Vellmark\\RPC"; break;
    case kRuntimeKindRpcIncoming: subKey = "Software\\Vellmark\\RPC\\Incoming"; break;
    case kRuntimeKindRpcOutgoing: subKey = "Software\\Vellmark\\RPC\\Outgoing"; break;
    default: return false;
    }
    // Cut to 259 characters and terminated.
    std::snprintf(g_runtimeSubKey, sizeof g_runtimeSubKey, "%s", subKey);
    return true;
}

bool GetRuntimeString(int key, char* buffer, int size)
{
    const sRuntimeSetting* row = FindRuntimeSetting(key);
    // Checked here, so copyTerminated never sees a size below 1.
    if (!row || !buffer || size <= 0)
        return false;
    // No view flag is passed, so the process's own registry view is used.
    return readSetting(*row, SdkApplication::ApplicationKey(), 0, buffer, size);
}

LONG SetRuntimeString(int key, const char* text)
{
    if (!text) {
        DebugLog("[SetRuntimeString] Invalid string passed\n");
        return ERROR_INVALID_PARAMETER;
    }
    const sRuntimeSetting* row = FindRuntimeSetting(key);
    if (!row)
        return ERROR_NOT_FOUND;
    // For kind 7 this makes the application key current; other kinds choose their own key or keep
    // the previous one.
    SelectRuntimeKey(*row, SdkApplication::ApplicationKey());
    ScopedRegKey written;
    if (LONG status = written.Create(hiveOf(*row), g_runtimeSubKey, KEY_WRITE); status != ERROR_SUCCESS)
        return status;
    // The length counts the terminating null, because the data is stored as REG_SZ.
    return RegSetValueExA(written.get(), row->name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(std::strlen(text) + 1));
}

bool GetCurrDispRegPath(char* buffer)
{
    const sRuntimeSetting* row = FindRuntimeSetting(kSettingCurrDispRegPath);
    if (!row || !buffer)
        return false;
    // Uses the 64-bit registry view, so a 32-bit process reads the same key a 64-bit one would.
    return readSetting(*row, "Software\\Vellmark\\Lumeric", KEY_WOW64_64KEY, buffer, kCurrDispRegPathCapacity);
}

LONG SetReEnumCapString(DWORD value, const char* path)
{
    const sRuntimeSetting* row = FindRuntimeSetting(kSettingReEnumCapString);
    if (!row)
        return ERROR_NOT_FOUND;
    SelectRuntimeKey(*row, path);
    ScopedRegKey written;
    // Also uses the 64-bit view; the hive comes from the row's scope as in the other writes.
    if (LONG status = written.Create(hiveOf(*row), g_runtimeSubKey, KEY_WRITE | KEY_WOW64_64KEY);
        status != ERROR_SUCCESS)
        return status;
    return RegSetValueExA(written.get(), row->name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof value);
}
