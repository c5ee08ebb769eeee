/*
 * Builds the registry paths of a mode's profile key and its user profiles, and moves profile
 * numbers and the "Name" string between those keys and memory; each read keeps the caller's value
 * when the stored one is missing or malformed.
 */
#include "ProfileKey.h"

#include <ProductKey.h>
#include <Utf16Le.h>

#include <cstring>
#include <cwchar>
#include <vector>

namespace VMK {

std::wstring ProfileModeKeyPath(int32_t mode)
{
    return std::wstring(kProductKey) + L"\\Profiles\\" + std::to_wstring(mode);
}

std::wstring ProfileUserKeyPath(int32_t mode, const std::wstring& name)
{
    return ProfileModeKeyPath(mode) + L"\\" + name;
}

void ReadProfileNumber(const RegistryKey& key, const wchar_t* valueName, int32_t& field)
{
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    DWORD value = 0;
    if (!key.queryValue(valueName, type, data) || type != REG_DWORD || data.size() != sizeof(value))
        return;
    std::memcpy(&value, data.data(), sizeof(value));
    // The DWORD is reinterpreted, not range-checked: 0xFFFFFFFF reads back as -1, mirroring the
    // cast in WriteProfileNumber.
    field = static_cast<int32_t>(value);
}

LSTATUS WriteProfileNumber(const RegistryKey& key, const wchar_t* valueName, int32_t field)
{
    const DWORD value = static_cast<DWORD>(field);
    return key.writeValue(valueName, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

void ReadProfileName(const RegistryKey& key, std::wstring& name, size_t maxUnits)
{
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    if (!key.queryValue(L"Name", type, data) || type != REG_SZ)
        return;
    // An odd trailing byte is dropped by the division: 7 bytes give 3 UTF-16 units.
    std::wstring stored(data.size() / sizeof(WCHAR), L'\0');
    std::memcpy(stored.data(), data.data(), stored.size() * sizeof(WCHAR));
    // Stored by someone else, the text may lack its terminator or run on past the limit.
    stored.resize(std::wcslen(stored.c_str()));
    name = CutToUtf16Units(stored, maxUnits);
}

LSTATUS WriteProfileName(const RegistryKey& key, const std::wstring& name, size_t maxUnits)
{
    // With maxUnits 32, at most 31 units are kept, and the write below is 64 bytes including the
    // terminator.
    const std::wstring kept = CutToUtf16Units(name, maxUnits - 1); // room for the terminator
    return key.writeValue(L"Name", REG_SZ, reinterpret_cast<const BYTE*>(kept.c_str()),
                          static_cast<DWORD>((kept.size() + 1) * sizeof(WCHAR)));
}

} // namespace VMK
