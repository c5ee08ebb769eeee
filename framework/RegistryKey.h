#pragma once
// An open registry key, closed when the object goes.
#include <windows.h>

#include <string>
#include <vector>

namespace VMK {

class RegistryKey {
public:
    // Opens an existing key; invalid when that fails.
    static RegistryKey open(HKEY hive, const std::wstring& path, REGSAM access);
    // Opens the key, creating it (and any missing parent) first; invalid when that fails.
    static RegistryKey create(HKEY hive, const std::wstring& path, REGSAM access);
    // The same, with the registry's status of the creation in `status`.
    static RegistryKey create(HKEY hive, const std::wstring& path, REGSAM access, LSTATUS& status);

    RegistryKey() = default;
    ~RegistryKey();
    RegistryKey(RegistryKey&& other) noexcept;
    RegistryKey& operator=(RegistryKey&& other) noexcept;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    bool valid() const noexcept { return key_ != nullptr; }
    HKEY get() const noexcept { return key_; }

    bool setValue(const wchar_t* name, DWORD type, const BYTE* data, DWORD size) const;
    // The registry's status of writing the value (ERROR_INVALID_HANDLE for an invalid key).
    LSTATUS writeValue(const wchar_t* name, DWORD type, const BYTE* data, DWORD size) const;
    // The value's type and all its bytes; false when it cannot be read.
    bool queryValue(const wchar_t* name, DWORD& type, std::vector<BYTE>& data) const;

private:
    explicit RegistryKey(HKEY key) : key_(key) {}

    HKEY key_ = nullptr;
};

// HKEY_LOCAL_MACHINE for scope 1, else HKEY_CURRENT_USER.
HKEY hiveOf(int scope);

} // namespace VMK
