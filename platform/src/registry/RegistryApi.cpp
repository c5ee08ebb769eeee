// The registry's wide-character entry points.
#include "KeyHandle.h"
#include "RegistryOperations.h"
#include "ValueData.h"

#include <cstring>
#include <string>

using namespace win32::registry;

namespace {

// Turns a null name into an empty string, so a null subKey or valueName reaches the same place as
// an empty one.
std::wstring text(LPCWSTR value)
{
    return value ? std::wstring(value) : std::wstring();
}

// RegGetValue's type bit of a stored type.
DWORD typeRestrictionBit(DWORD type)
{
    // Types without a bit here get 0, which no flags can allow, so getValueData refuses them with
    // ERROR_UNSUPPORTED_TYPE.
    switch (type) {
    case REG_NONE: return RRF_RT_REG_NONE;
    case REG_SZ: return RRF_RT_REG_SZ;
    case REG_EXPAND_SZ: return RRF_RT_REG_EXPAND_SZ;
    case REG_BINARY: return RRF_RT_REG_BINARY;
    case REG_DWORD: return RRF_RT_REG_DWORD;
    case REG_MULTI_SZ: return RRF_RT_REG_MULTI_SZ;
    case REG_QWORD: return RRF_RT_REG_QWORD;
    default: return 0;
    }
}

// "%NAME%" replaced by the environment variable's value; unknown names stay as written.
std::wstring expandEnvironment(const std::wstring& source)
{
    // Scans left to right, and each '%' looks ahead to the next '%'. Example with HOME set to
    // "/h": "x%HOME%y" copies 'x', finds the closing '%' at 6, expands HOME and goes on at 7 to
    // give "x/h/y"... more exactly "x/hy". "%%" has an empty name and stays "%%".
    std::wstring out;
    size_t i = 0;
    while (i < source.size()) {
        const size_t end = source[i] == L'%' ? source.find(L'%', i + 1) : std::wstring::npos;
        if (end == std::wstring::npos) {
            out += source[i++];
            continue;
        }
        const std::wstring name = source.substr(i + 1, end - i - 1);
        // Asked with no buffer, GetEnvironmentVariableW answers the size including the terminator,
        // and 0 when the name is unset.
        const DWORD needed = name.empty() ? 0 : GetEnvironmentVariableW(name.c_str(), nullptr, 0);
        if (needed == 0) {
            out += source.substr(i, end - i);
            i = end; // the closing % may open the next name
            continue;
        }
        std::wstring value(needed, L'\0');
        // The second call returns the characters copied without the terminator, so resizing to it
        // drops the terminator from the first call's size.
        const DWORD length = GetEnvironmentVariableW(name.c_str(), value.data(), needed);
        value.resize(length);
        out += value;
        i = end + 1;
    }
    return out;
}

// Copies raw wchar_t units, sizeof(wchar_t) bytes each, including any embedded or trailing nulls.
std::vector<uint8_t> wideBytes(const std::wstring& value)
{
    std::vector<uint8_t> bytes(value.size() * sizeof(wchar_t));
    std::memcpy(bytes.data(), value.data(), bytes.size());
    return bytes;
}

// RegGetValue's data: restricted by type, strings terminated, REG_EXPAND_SZ expanded.
LONG getValueData(HKEY key, LPCWSTR valueName, DWORD flags, DWORD& type, std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> stored;
    if (LONG status = queryValue(key, text(valueName), type, stored); status != ERROR_SUCCESS)
        return status;
    const DWORD allowed = flags & RRF_RT_ANY;
    // A REG_BINARY value passes when the caller asks for DWORD or QWORD but not for binary, and
    // its size matches. Example: with flags RRF_RT_REG_DWORD, 4 binary bytes pass and 3 bytes give
    // ERROR_UNSUPPORTED_TYPE. The type reported stays REG_BINARY.
    const bool binaryAsNumber = type == REG_BINARY && (allowed & RRF_RT_REG_BINARY) == 0 &&
                                (((allowed & RRF_RT_REG_DWORD) && stored.size() == 4) ||
                                 ((allowed & RRF_RT_REG_QWORD) && stored.size() == 8));
    if (!(allowed & typeRestrictionBit(type)) && !binaryAsNumber)
        return ERROR_UNSUPPORTED_TYPE;
    // Numbers are checked after the type restriction, so a wrongly sized DWORD that the caller did
    // ask for reports a mismatch rather than an unsupported type.
    if ((type == REG_DWORD && stored.size() != 4) || (type == REG_QWORD && stored.size() != 8))
        return ERROR_DATATYPE_MISMATCH;
    bytes = toCaller(type, stored, TextForm::Wide);
    if (isStringType(type)) {
        std::wstring value(bytes.size() / sizeof(wchar_t), L'\0');
        std::memcpy(value.data(), bytes.data(), value.size() * sizeof(wchar_t));
        // Only the missing nulls are added. Example: multi-string "a\0b" gains two, "a\0" gains
        // one, and an empty one becomes "\0\0".
        const size_t terminators = type == REG_MULTI_SZ ? 2 : 1;
        size_t present = 0;
        while (present < terminators && present < value.size() && value[value.size() - 1 - present] == 0)
            ++present;
        value.append(terminators - present, L'\0');
        // Expansion reads up to the first null only and then terminates again. The caller sees
        // REG_SZ, which is why asking for REG_EXPAND_SZ alone without RRF_NOEXPAND is refused up
        // front.
        if (type == REG_EXPAND_SZ && !(flags & RRF_NOEXPAND)) {
            value = expandEnvironment(value.substr(0, value.find(L'\0')));
            value.push_back(L'\0');
            type = REG_SZ;
        }
        bytes = wideBytes(value);
    }
    return ERROR_SUCCESS;
}

} // namespace

LSTATUS WINAPI RegCloseKey(HKEY key)
{
    return closeKeyHandle(key);
}

// Reserved, keyClass, options and security are not passed on.
LSTATUS WINAPI RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM access,
                               const SECURITY_ATTRIBUTES* security, PHKEY result, LPDWORD disposition)
{
    // Volatile keys are kept like the others: the machine's registry has no separate boot-time state.
    return createKey(key, text(subKey), access, result, disposition);
}

// Asks for KEY_ALL_ACCESS and reports no disposition.
LSTATUS WINAPI RegCreateKeyW(HKEY key, LPCWSTR subKey, PHKEY result)
{
    return createKey(key, text(subKey), KEY_ALL_ACCESS, result, nullptr);
}

// Options are not passed on, and openKey decides the access actually granted.
LSTATUS WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result)
{
    return openKey(key, text(subKey), access, result);
}

LSTATUS WINAPI RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result)
{
    return openKey(key, text(subKey), MAXIMUM_ALLOWED, result);
}

LSTATUS WINAPI RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size)
{
    // Null data is allowed only with a zero size, and then an empty value is stored. String data
    // is turned into the registry's UTF-16LE.
    if (reserved || (!data && size))
        return ERROR_INVALID_PARAMETER;
    return setValue(key, text(valueName), type, toStored(type, data, size, TextForm::Wide));
}

LSTATUS WINAPI RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (reserved || (data && !size))
        return ERROR_INVALID_PARAMETER;
    DWORD storedType = REG_NONE;
    std::vector<uint8_t> stored;
    if (LONG status = queryValue(key, text(valueName), storedType, stored); status != ERROR_SUCCESS)
        return status;
    // The type is written before copyData, so the caller gets it even when the result is
    // ERROR_MORE_DATA.
    if (type)
        *type = storedType;
    return copyData(toCaller(storedType, stored, TextForm::Wide), data, size);
}

LSTATUS WINAPI RegGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD flags, LPDWORD type, PVOID data,
                            LPDWORD size)
{
    // Flags must allow at least one type.
    if ((data && !size) || !(flags & RRF_RT_ANY) ||
        ((flags & RRF_RT_ANY) == RRF_RT_REG_EXPAND_SZ && !(flags & RRF_NOEXPAND)))
        return ERROR_INVALID_PARAMETER;
    HKEY opened = nullptr;
    // A sub key is opened only for reading values and is closed before the copy, since the data is
    // already held in bytes.
    if (subKey && *subKey) {
        if (LONG status = RegOpenKeyExW(key, subKey, 0, KEY_QUERY_VALUE, &opened); status != ERROR_SUCCESS)
            return status;
    }
    DWORD valueType = REG_NONE;
    std::vector<uint8_t> bytes;
    LONG status = getValueData(opened ? opened : key, valueName, flags, valueType, bytes);
    if (opened)
        RegCloseKey(opened);
    // Taken before copyData rewrites *size. Example: an 8-byte buffer and a 20-byte value give
    // *size 20 and ERROR_MORE_DATA, and zeroing then clears the caller's 8 bytes, not 20.
    const DWORD capacity = size ? *size : 0;
    if (status == ERROR_SUCCESS) {
        if (type)
            *type = valueType;
        status = copyData(bytes, static_cast<LPBYTE>(data), size);
    }
    if (status != ERROR_SUCCESS && data && (flags & RRF_ZEROONFAILURE))
        std::memset(data, 0, capacity);
    return status;
}

LSTATUS WINAPI RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved, LPWSTR keyClass,
                             LPDWORD classLength, PFILETIME lastWriteTime)
{
    std::wstring found;
    FILETIME time{};
    if (LONG status = enumKey(key, index, found, time); status != ERROR_SUCCESS)
        return status;
    // On ERROR_MORE_DATA copyName leaves *nameLength unchanged and nothing else is written.
    if (LONG status = copyName(found, name, nameLength); status != ERROR_SUCCESS)
        return status;
    // The class is always empty. It is cleared only when a buffer with room exists, and otherwise
    // left untouched.
    if (keyClass && classLength && *classLength > 0) {
        keyClass[0] = 0;
        *classLength = 0;
    }
    if (lastWriteTime)
        *lastWriteTime = time;
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameLength, LPDWORD reserved,
                             LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    std::wstring name;
    DWORD storedType = REG_NONE;
    std::vector<uint8_t> stored;
    if (LONG status = enumValue(key, index, name, storedType, stored); status != ERROR_SUCCESS)
        return status;
    // copyName requires a name buffer and length, so a null valueName fails with
    // ERROR_INVALID_PARAMETER.
    if (LONG status = copyName(name, valueName, valueNameLength); status != ERROR_SUCCESS)
        return status;
    if (type)
        *type = storedType;
    return copyData(toCaller(storedType, stored, TextForm::Wide), data, size);
}

LSTATUS WINAPI RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classLength, LPDWORD reserved, LPDWORD subKeys,
                                LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                                LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptorSize,
                                PFILETIME lastWriteTime)
{
    return reportKeyInfo(key, TextForm::Wide, nullptr, keyClass, classLength, subKeys, maxSubKeyLength, maxClassLength,
                         values, maxValueNameLength, maxValueLength, securityDescriptorSize, lastWriteTime);
}

LSTATUS WINAPI RegDeleteValueW(HKEY key, LPCWSTR valueName)
{
    return deleteValue(key, text(valueName));
}

LSTATUS WINAPI RegDeleteKeyW(HKEY key, LPCWSTR subKey)
{
    // An empty subKey gets past this check and is refused by deleteKey, since it names no key
    // below the handle.
    if (!subKey)
        return ERROR_INVALID_PARAMETER;
    return deleteKey(key, subKey);
}

LSTATUS WINAPI RegDeleteKeyExW(HKEY key, LPCWSTR subKey, REGSAM access, DWORD reserved)
{
    // Access and reserved are not used.
    return RegDeleteKeyW(key, subKey);
}

LSTATUS WINAPI RegDeleteTreeW(HKEY key, LPCWSTR subKey)
{
    // With no sub key the handle's own key is emptied instead of deleted.
    if (!subKey || !*subKey)
        return deleteTree(key, nullptr);
    const std::wstring name(subKey);
    return deleteTree(key, &name);
}
