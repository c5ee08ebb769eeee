/*
 * Wraps one registry handle with move-only ownership, so exactly one object closes it. open and
 * create return an empty object on failure, and every method checks the handle before using it:
 * writeValue answers ERROR_INVALID_HANDLE and queryValue answers false on an empty one.
 */
#include "RegistryKey.h"

#include "IStorage.h"

#include <utility>

namespace VMK {

RegistryKey RegistryKey::open(HKEY hive, const std::wstring& path, REGSAM access)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(hive, path.c_str(), 0, access, &key) != ERROR_SUCCESS) {
        return RegistryKey();
    }
    return RegistryKey(key);
}

RegistryKey RegistryKey::create(HKEY hive, const std::wstring& path, REGSAM access)
{
    LSTATUS status = ERROR_SUCCESS;
    return create(hive, path, access, status);
}

RegistryKey RegistryKey::create(HKEY hive, const std::wstring& path, REGSAM access, LSTATUS& status)
{
    HKEY key = nullptr;
    status = RegCreateKeyExW(hive, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        return RegistryKey();
    }
    return RegistryKey(key);
}

RegistryKey::~RegistryKey()
{
    if (key_ != nullptr) {
        RegCloseKey(key_);
    }
}

// The source is left empty, so its destructor does not close the handle now held here.
RegistryKey::RegistryKey(RegistryKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept
{
    if (this != &other) {
        // The handle held so far is closed before it is replaced, or it would stay open.
        if (key_ != nullptr) {
            RegCloseKey(key_);
        }
        key_ = std::exchange(other.key_, nullptr);
    }
    return *this;
}

bool RegistryKey::setValue(const wchar_t* name, DWORD type, const BYTE* data, DWORD size) const
{
    return writeValue(name, type, data, size) == ERROR_SUCCESS;
}

LSTATUS RegistryKey::writeValue(const wchar_t* name, DWORD type, const BYTE* data, DWORD size) const
{
    return key_ != nullptr ? RegSetValueExW(key_, name, 0, type, data, size) : LSTATUS{ERROR_INVALID_HANDLE};
}

bool RegistryKey::queryValue(const wchar_t* name, DWORD& type, std::vector<BYTE>& data) const
{
    if (key_ == nullptr) {
        return false;
    }
    // The value may grow between asking its size and reading it; ask again then.
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD size = 0;
        if (RegQueryValueExW(key_, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
            return false;
        }
        // A size of zero means the value exists but holds no bytes; that is a success with empty
        // data.
        data.resize(size);
        if (size == 0) {
            return true;
        }
        const LSTATUS status = RegQueryValueExW(key_, name, nullptr, &type, data.data(), &size);
        if (status == ERROR_SUCCESS) {
            // The second query reports the bytes actually written, which may be fewer than first
            // asked.
            data.resize(size);
            return true;
        }
        if (status != ERROR_MORE_DATA) {
            return false;
        }
    }
    // Three growths in a row give up with false.
    return false;
}

HKEY hiveOf(int scope)
{
    return scope == IStorage::kMachineScope ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

} // namespace VMK
