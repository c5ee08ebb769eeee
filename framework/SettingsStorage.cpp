/*
 * Implements the registry-backed settings store and the folder lookups it hands out. Plain
 * operations build a path under getRegistryPath from an optional sub-key whose levels each pass
 * through safePathComponent, while the ...At operations take a full key path as given. Every write
 * goes through storeValue, which creates the key, writes the value and closes the key before
 * answered copies the status into the thread's last error. Reads fetch the whole value with
 * RegistryKey::queryValue, then check its type and size. A value that is present but unusable is
 * logged once through reportUnusableValue and treated as absent.
 */
#include "SettingsStorage.h"

#include "DebugPrint.h"
#include "KnownFolders.h"
#include "PathComponent.h"

#include <shlobj.h>

#include <cstring>
#include <mutex>
#include <set>

namespace VMK {

namespace {

bool isText(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

// Opens the key (creating it when missing), writes the value and closes the key again: the
// registry's status of the first step that failed, ERROR_SUCCESS when the value is written.
LSTATUS storeValue(HKEY hive, const std::wstring& path, const wchar_t* name, DWORD type, const BYTE* data, DWORD size)
{
    LSTATUS status = ERROR_SUCCESS;
    // The creation's own status is kept, so a failed open reports why.
    const RegistryKey key = RegistryKey::create(hive, path, KEY_WRITE, status);
    return key.valid() ? key.writeValue(name, type, data, size) : status;
}

LSTATUS storeString(HKEY hive, const std::wstring& path, const wchar_t* name, const std::wstring& value)
{
    // The byte count includes the terminating null: "ab" is 3 characters, 6 bytes.
    const DWORD size = static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR));
    return storeValue(hive, path, name, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), size);
}

LSTATUS storeDword(HKEY hive, const std::wstring& path, const wchar_t* name, DWORD value)
{
    return storeValue(hive, path, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

// A setter's answer: the status is left as the thread's last error, once the key is closed.
bool answered(LSTATUS status)
{
    SetLastError(static_cast<DWORD>(status));
    return status == ERROR_SUCCESS;
}

std::wstring hiveName(HKEY hive)
{
    // Only for log text; any hive but the machine one is shown as the user hive.
    return hive == HKEY_LOCAL_MACHINE ? L"HKLM\\" : L"HKCU\\";
}

// A value that is there but not of the type or size its reader takes is not used; that is
// logged once per value and fault for the process, as such a value is read again at every use.
void reportUnusableValue(const std::wstring& where, const wchar_t* name, const std::wstring& fault)
{
    static std::mutex reportedLock;
    static std::set<std::wstring> reported;
    // For example "HKCU\<key>\Gamma: is of type 1, not a DWORD"; the same value with another fault
    // is logged again.
    const std::wstring what = where + L"\\" + (name != nullptr ? name : L"") + L": " + fault;
    {
        std::lock_guard<std::mutex> guard(reportedLock);
        if (!reported.insert(what).second) {
            return;
        }
    }
    // Printed after the lock is released, so other threads never wait on the log.
    DebugPrint(L"Settings: the value %ls; it is not used\n", what.c_str());
}

std::wstring typeFault(DWORD type, const wchar_t* wanted)
{
    return L"is of type " + std::to_wstring(type) + L", not " + wanted;
}

std::wstring sizeFault(size_t size, const wchar_t* limit)
{
    return L"holds " + std::to_wstring(size) + L" bytes, " + limit;
}

bool readDword(const RegistryKey& key, const std::wstring& where, const wchar_t* name, DWORD& value)
{
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    // A missing key or value fails quietly; only a present but wrong value is logged.
    if (!key.queryValue(name, type, data)) {
        return false;
    }
    if (type != REG_DWORD) {
        reportUnusableValue(where, name, typeFault(type, L"a DWORD"));
        return false;
    }
    // The type alone does not fix the length, so a value of any other byte count is refused.
    if (data.size() != sizeof(DWORD)) {
        reportUnusableValue(where, name, sizeFault(data.size(), L"not 4"));
        return false;
    }
    std::memcpy(&value, data.data(), sizeof(DWORD));
    return true;
}

} // namespace

std::wstring textOfValue(const std::vector<BYTE>& data)
{
    // An odd trailing byte is dropped: 5 bytes give 2 characters.
    std::wstring text(data.size() / sizeof(WCHAR), L'\0');
    // Empty data may have no buffer at all, and memcpy must not see a null pointer even for 0 bytes.
    if (!text.empty()) {
        std::memcpy(text.data(), data.data(), text.size() * sizeof(WCHAR));
    }
    // Text ends at the first null, so "ab\0c" gives "ab"; data without a null is kept whole.
    const size_t end = text.find(L'\0');
    if (end != std::wstring::npos) {
        text.resize(end);
    }
    return text;
}

std::wstring programFile()
{
    // Starts at MAX_PATH characters and doubles while the name fills the buffer.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        // A length equal to the buffer size means the name was cut short: a 260-character buffer
        // is retried with 520.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring programFolder()
{
    const std::wstring path = programFile();
    const size_t lastSeparator = path.rfind(L'\\');
    // From "C:\dir\prog.exe" this gives "C:\dir"; a path with no backslash gives an empty folder.
    return lastSeparator == std::wstring::npos ? std::wstring() : path.substr(0, lastSeparator);
}

// Example: subKey "A\B" gives the registry path, then "\" and safePathComponent of "A", then "\"
// and that of "B".
std::wstring SettingsStorage::plainKeyPath(const wchar_t* subKey)
{
    std::wstring path = getRegistryPath();
    if (subKey == nullptr || *subKey == L'\0') {
        return path;
    }
    // A sub-key may name several levels ("<model>\<serial>"), as the full-key operations do;
    // each level is made safe on its own, so that text a monitor sent stays below the product key.
    const std::wstring levels = subKey;
    for (size_t start = 0;;) {
        const size_t end = levels.find(L'\\', start);
        path += L'\\';
        // Without a further separator the level runs to the end.
        path += safePathComponent(levels.substr(start, end - start));
        if (end == std::wstring::npos) {
            return path;
        }
        start = end + 1;
    }
}

std::wstring SettingsStorage::plainValuePlace(int scope, const wchar_t* subKey)
{
    return hiveName(scope == kMachineScope ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER) + plainKeyPath(subKey);
}

RegistryKey SettingsStorage::plainKeyForReading(int scope, const wchar_t* subKey)
{
    // The machine key is only opened, never created. The user key is created on the first read
    // when missing, so a reader there gets an empty key instead of a failed open.
    if (scope == kMachineScope) {
        return RegistryKey::open(HKEY_LOCAL_MACHINE, plainKeyPath(subKey), KEY_READ);
    }
    return RegistryKey::create(HKEY_CURRENT_USER, plainKeyPath(subKey), KEY_READ);
}

// The scope is ignored, as in setDword and setString: plain values are only written to the user
// hive.
bool SettingsStorage::setBinary(int, const wchar_t* name, const BYTE* data, DWORD size, const wchar_t* subKey)
{
    // Empty data is refused before the registry is touched, with ERROR_INVALID_PARAMETER as the
    // last error.
    if (data == nullptr || size == 0) {
        return answered(ERROR_INVALID_PARAMETER);
    }
    return answered(storeValue(HKEY_CURRENT_USER, plainKeyPath(subKey), name, REG_BINARY, data, size));
}

bool SettingsStorage::setDword(int, const wchar_t* name, DWORD value, const wchar_t* subKey)
{
    return answered(storeDword(HKEY_CURRENT_USER, plainKeyPath(subKey), name, value));
}

bool SettingsStorage::setString(int, const wchar_t* name, const std::wstring& value, const wchar_t* subKey)
{
    return answered(storeString(HKEY_CURRENT_USER, plainKeyPath(subKey), name, value));
}

bool SettingsStorage::getBinary(int scope, const wchar_t* name, BYTE* buffer, DWORD* size, const wchar_t* subKey)
{
    if (size == nullptr) {
        return false;
    }
    if (buffer != nullptr) {
        // The caller's whole buffer is zeroed first, so every failure below leaves it zeroed.
        std::memset(buffer, 0, *size);
    }
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    if (!plainKeyForReading(scope, subKey).queryValue(name, type, data)) {
        return false;
    }
    if (type != REG_BINARY) {
        reportUnusableValue(plainValuePlace(scope, subKey), name, typeFault(type, L"binary"));
        return false;
    }
    // With no buffer, *size becomes the value's length, and an empty value answers false.
    if (buffer == nullptr) {
        *size = static_cast<DWORD>(data.size());
        return !data.empty();
    }
    // A value longer than the buffer is refused whole and logged, and *size is left unchanged.
    if (data.size() > *size) {
        reportUnusableValue(plainValuePlace(scope, subKey), name,
                            sizeFault(data.size(), (L"more than " + std::to_wstring(*size)).c_str()));
        return false;
    }
    // On success *size keeps the caller's buffer length, not the value's.
    if (!data.empty()) {
        std::memcpy(buffer, data.data(), data.size());
    }
    return true;
}

// Any failure, including a missing key or value, yields fallback.
DWORD SettingsStorage::getDword(int scope, const wchar_t* name, DWORD fallback, const wchar_t* subKey)
{
    DWORD value = 0;
    return readDword(plainKeyForReading(scope, subKey), plainValuePlace(scope, subKey), name, value) ? value
                                                                                                      : fallback;
}

bool SettingsStorage::getString(int scope, const wchar_t* name, std::wstring& value, const wchar_t* subKey)
{
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    if (!plainKeyForReading(scope, subKey).queryValue(name, type, data)) {
        return false;
    }
    // Unlike getStringAt, no length limit applies here.
    if (!isText(type)) {
        reportUnusableValue(plainValuePlace(scope, subKey), name, typeFault(type, L"text"));
        return false;
    }
    value = textOfValue(data);
    return true;
}

// The ...At forms use `key` as a full path from the hive, without safePathComponent.
bool SettingsStorage::setDwordAt(int scope, const wchar_t* key, const wchar_t* name, DWORD value)
{
    return answered(storeDword(hiveOf(scope), key, name, value));
}

bool SettingsStorage::setStringAt(int scope, const wchar_t* key, const wchar_t* name, const std::wstring& value)
{
    return answered(storeString(hiveOf(scope), key, name, value));
}

bool SettingsStorage::getDwordAt(int scope, const wchar_t* key, const wchar_t* name, DWORD& value)
{
    // Both hives are only opened here, so a missing key is a quiet false.
    return readDword(RegistryKey::open(hiveOf(scope), key, KEY_READ), hiveName(hiveOf(scope)) + key, name, value);
}

bool SettingsStorage::getStringAt(int scope, const wchar_t* key, const wchar_t* name, std::wstring& value)
{
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    if (!RegistryKey::open(hiveOf(scope), key, KEY_READ).queryValue(name, type, data)) {
        return false;
    }
    if (!isText(type)) {
        reportUnusableValue(hiveName(hiveOf(scope)) + key, name, typeFault(type, L"text"));
        return false;
    }
    // The limit is measured on the stored bytes, terminating null included.
    if (data.size() > kMaxStringAtLength * sizeof(WCHAR)) {
        reportUnusableValue(hiveName(hiveOf(scope)) + key, name,
                            L"holds " + std::to_wstring(data.size() / sizeof(WCHAR)) + L" characters, more than " +
                                std::to_wstring(kMaxStringAtLength));
        return false;
    }
    value = textOfValue(data);
    return true;
}

std::wstring SettingsStorage::getRegistryPath()
{
    return L"Software\\Vellmark\\Lumeric 2.0\\default";
}

void SettingsStorage::getFolder(int kind, std::wstring& folder)
{
    // Each case fills folder and returns; an empty special folder leaves folder empty instead of a
    // bare chain.
    switch (kind) {
    case kProgramFolder:
        folder = programFolder();
        return;
    case kDesktopFolder:
        folder = specialFolder(CSIDL_DESKTOPDIRECTORY);
        return;
    case kSharedFolder:
        getSharedFolder(folder);
        return;
    case kUserDataFolder: {
        const std::wstring base = specialFolder(CSIDL_APPDATA);
        folder = base.empty() ? base : folderChain(base, {L"Vellmark", L"Lumeric", L"2.0"});
        return;
    }
    default: {
        const std::wstring base = specialFolder(CSIDL_COMMON_APPDATA);
        folder = base.empty() ? base : sharedFolderChain(base, {L"Vellmark", L"Lumeric", L"2.0"});
        return;
    }
    }
}

void SettingsStorage::getSharedFolder(std::wstring& folder)
{
    // Empty when the common application data folder cannot be found.
    const std::wstring base = specialFolder(CSIDL_COMMON_APPDATA);
    folder = base.empty() ? base : sharedFolderChain(base, {L"Vellmark", L"Tintwell", L"shared"});
}

} // namespace VMK
