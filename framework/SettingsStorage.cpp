#include "SettingsStorage.h"

#include "KnownFolders.h"
#include "PathComponent.h"

#include <shlobj.h>

#include <cstring>

namespace VMK {

namespace {

bool isText(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

bool writeString(const RegistryKey& key, const wchar_t* name, const std::wstring& value)
{
    const DWORD size = static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR));
    return key.setValue(name, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), size);
}

bool writeDword(const RegistryKey& key, const wchar_t* name, DWORD value)
{
    return key.setValue(name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

bool readDword(const RegistryKey& key, const wchar_t* name, DWORD& value)
{
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    if (!key.queryValue(name, type, data) || type != REG_DWORD || data.size() != sizeof(DWORD)) {
        return false;
    }
    std::memcpy(&value, data.data(), sizeof(DWORD));
    return true;
}

} // namespace

std::wstring textOfValue(const std::vector<BYTE>& data)
{
    std::wstring text(data.size() / sizeof(WCHAR), L'\0');
    // Empty data may have no buffer at all, and memcpy must not see a null pointer even for 0 bytes.
    if (!text.empty()) {
        std::memcpy(text.data(), data.data(), text.size() * sizeof(WCHAR));
    }
    const size_t end = text.find(L'\0');
    if (end != std::wstring::npos) {
        text.resize(end);
    }
    return text;
}

std::wstring programFile()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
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
    return lastSeparator == std::wstring::npos ? std::wstring() : path.substr(0, lastSeparator);
}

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

RegistryKey SettingsStorage::plainKeyForWriting(const wchar_t* subKey)
{
    return RegistryKey::create(HKEY_CURRENT_USER, plainKeyPath(subKey), KEY_WRITE);
}

RegistryKey SettingsStorage::plainKeyForReading(int scope, const wchar_t* subKey)
{
    if (scope == kMachineScope) {
        return RegistryKey::open(HKEY_LOCAL_MACHINE, plainKeyPath(subKey), KEY_READ);
    }
    return RegistryKey::create(HKEY_CURRENT_USER, plainKeyPath(subKey), KEY_READ);
}

bool SettingsStorage::setBinary(int, const wchar_t* name, const BYTE* data, DWORD size, const wchar_t* subKey)
{
    if (data == nullptr || size == 0) {
        return false;
    }
    return plainKeyForWriting(subKey).setValue(name, REG_BINARY, data, size);
}

bool SettingsStorage::setDword(int, const wchar_t* name, DWORD value, const wchar_t* subKey)
{
    return writeDword(plainKeyForWriting(subKey), name, value);
}

bool SettingsStorage::setString(int, const wchar_t* name, const std::wstring& value, const wchar_t* subKey)
{
    return writeString(plainKeyForWriting(subKey), name, value);
}

bool SettingsStorage::getBinary(int scope, const wchar_t* name, BYTE* buffer, DWORD* size, const wchar_t* subKey)
{
    if (size == nullptr) {
        return false;
    }
    if (buffer != nullptr) {
        std::memset(buffer, 0, *size);
    }
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    if (!plainKeyForReading(scope, subKey).queryValue(name, type, data) || type != REG_BINARY) {
        return false;
    }
    if (buffer == nullptr) {
        *size = static_cast<DWORD>(data.size());
        return !data.empty();
    }
    if (data.size() > *size) {
        return false;
    }
    if (!data.empty()) {
        std::memcpy(buffer, data.data(), data.size());
    }
    return true;
}

DWORD SettingsStorage::getDword(int scope, const wchar_t* name, DWORD fallback, const wchar_t* subKey)
{
    DWORD value = 0;
    return readDword(plainKeyForReading(scope, subKey), name, value) ? value : fallback;
}

bool SettingsStorage::getString(int scope, const wchar_t* name, std::wstring& value, const wchar_t* subKey)
{
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    if (!plainKeyForReading(scope, subKey).queryValue(name, type, data) || !isText(type)) {
        return false;
    }
    value = textOfValue(data);
    return true;
}

bool SettingsStorage::setDwordAt(int scope, const wchar_t* key, const wchar_t* name, DWORD value)
{
    return writeDword(RegistryKey::create(hiveOf(scope), key, KEY_WRITE), name, value);
}

bool SettingsStorage::setStringAt(int scope, const wchar_t* key, const wchar_t* name, const std::wstring& value)
{
    return writeString(RegistryKey::create(hiveOf(scope), key, KEY_WRITE), name, value);
}

bool SettingsStorage::getDwordAt(int scope, const wchar_t* key, const wchar_t* name, DWORD& value)
{
    return readDword(RegistryKey::open(hiveOf(scope), key, KEY_READ), name, value);
}

bool SettingsStorage::getStringAt(int scope, const wchar_t* key, const wchar_t* name, std::wstring& value)
{
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    if (!RegistryKey::open(hiveOf(scope), key, KEY_READ).queryValue(name, type, data) || !isText(type) ||
        data.size() > kMaxStringAtLength * sizeof(WCHAR)) {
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
    default: {
        const std::wstring base = specialFolder(kind == kUserDataFolder ? CSIDL_APPDATA : CSIDL_COMMON_APPDATA);
        folder = base.empty() ? base : folderChain(base, {L"Vellmark", L"Lumeric", L"2.0"});
        return;
    }
    }
}

void SettingsStorage::getSharedFolder(std::wstring& folder)
{
    const std::wstring base = specialFolder(CSIDL_COMMON_APPDATA);
    folder = base.empty() ? base : folderChain(base, {L"Vellmark", L"Tintwell", L"shared"});
}

} // namespace VMK
