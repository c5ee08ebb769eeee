#pragma once
// The registry's operations on keys and values with texts as std::wstring and value data in
// the registry's own layout; the W and A entry points convert around them.
#include "ValueData.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace win32::registry {

// subKey: null or empty reaches `key` itself (a new handle to it).
LONG createKey(HKEY key, const std::wstring& subKey, REGSAM access, HKEY* result, DWORD* disposition);
LONG openKey(HKEY key, const std::wstring& subKey, REGSAM access, HKEY* result);
LONG setValue(HKEY key, const std::wstring& name, DWORD type, std::vector<uint8_t> data);
LONG queryValue(HKEY key, const std::wstring& name, DWORD& type, std::vector<uint8_t>& data);
LONG deleteValue(HKEY key, const std::wstring& name);
LONG deleteKey(HKEY key, const std::wstring& subKey);
LONG deleteTree(HKEY key, const std::wstring* subKey);

struct KeyInfo {
    std::vector<std::wstring> subKeyNames;
    std::vector<std::wstring> valueNames;
    std::vector<std::pair<DWORD, std::vector<uint8_t>>> valueData; // type and data of every value
    FILETIME lastWriteTime{};
};
LONG queryInfo(HKEY key, KeyInfo& info);
// RegQueryInfoKey's outputs, with lengths in the caller's text form (characters of names, bytes
// of data); the key class is always empty.
LONG reportKeyInfo(HKEY key, TextForm form, LPSTR ansiClass, LPWSTR wideClass, LPDWORD classLength, LPDWORD subKeys,
                   LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                   LPDWORD maxValueLength, LPDWORD securityDescriptorSize, PFILETIME lastWriteTime);
LONG enumKey(HKEY key, DWORD index, std::wstring& name, FILETIME& lastWriteTime);
LONG enumValue(HKEY key, DWORD index, std::wstring& name, DWORD& type, std::vector<uint8_t>& data);

// Copies value data to a caller's buffer with RegQueryValueEx's rules: a null buffer asks
// only the size; a short one gets ERROR_MORE_DATA and the size needed.
LONG copyData(const std::vector<uint8_t>& bytes, LPBYTE data, LPDWORD size);
// Copies a name with its terminator to a buffer of *length characters; on success *length is
// the name's length without the terminator.
template <class Char>
LONG copyName(const std::basic_string<Char>& name, Char* buffer, LPDWORD length)
{
    if (!buffer || !length)
        return ERROR_INVALID_PARAMETER;
    if (name.size() + 1 > *length)
        return ERROR_MORE_DATA;
    std::copy(name.begin(), name.end(), buffer);
    buffer[name.size()] = 0;
    *length = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

} // namespace win32::registry
