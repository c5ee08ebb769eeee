// The registry's ANSI entry points (the machine's ANSI code page is UTF-8).
#include "RegistryOperations.h"
#include "strings/AnsiText.h"
#include "ValueData.h"

#include <sim/Text.h>

using namespace win32::registry;
using win32::strings::wideOrEmpty;

// The reserved, class, options and security arguments are not passed on; only the sub-key, the
// access and the two out-parameters reach createKey.
LSTATUS WINAPI RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                               const SECURITY_ATTRIBUTES* security, PHKEY result, LPDWORD disposition)
{
    return createKey(key, wideOrEmpty(subKey), access, result, disposition);
}

LSTATUS WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result)
{
    return openKey(key, wideOrEmpty(subKey), access, result);
}

LSTATUS WINAPI RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size)
{
    // Non-zero reserved, or null data with a non-zero size, is rejected before the data is
    // converted from its ANSI form by toStored.
    if (reserved || (!data && size))
        return ERROR_INVALID_PARAMETER;
    return setValue(key, wideOrEmpty(valueName), type, toStored(type, data, size, TextForm::Ansi));
}

LSTATUS WINAPI RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size)
{
    // Null data with a size pointer is allowed, so a caller can ask only for the type or the size.
    if (reserved || (data && !size))
        return ERROR_INVALID_PARAMETER;
    DWORD storedType = REG_NONE;
    std::vector<uint8_t> stored;
    if (LONG status = queryValue(key, wideOrEmpty(valueName), storedType, stored); status != ERROR_SUCCESS)
        return status;
    if (type)
        *type = storedType;
    // copyData is given the converted bytes, so any size it reports refers to the ANSI form rather
    // than the stored one.
    return copyData(toCaller(storedType, stored, TextForm::Ansi), data, size);
}

LSTATUS WINAPI RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved, LPSTR keyClass,
                             LPDWORD classLength, PFILETIME lastWriteTime)
{
    std::wstring found;
    FILETIME time{};
    if (LONG status = enumKey(key, index, found, time); status != ERROR_SUCCESS)
        return status;
    // The name is turned into UTF-8 before copyName, so its length checks apply to the UTF-8
    // bytes.
    if (LONG status = copyName(sim::toUtf8(found), name, nameLength); status != ERROR_SUCCESS)
        return status;
    // The class is always reported empty, and only when the caller gave room for at least the
    // terminator.
    if (keyClass && classLength && *classLength > 0) {
        keyClass[0] = 0;
        *classLength = 0;
    }
    if (lastWriteTime)
        *lastWriteTime = time;
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameLength, LPDWORD reserved,
                             LPDWORD type, LPBYTE data, LPDWORD size)
{
    // As in RegQueryValueExA, data without a size pointer is refused, while null data with a size
    // pointer asks only for the size.
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    std::wstring name;
    DWORD storedType = REG_NONE;
    std::vector<uint8_t> stored;
    if (LONG status = enumValue(key, index, name, storedType, stored); status != ERROR_SUCCESS)
        return status;
    if (LONG status = copyName(sim::toUtf8(name), valueName, valueNameLength); status != ERROR_SUCCESS)
        return status;
    if (type)
        *type = storedType;
    return copyData(toCaller(storedType, stored, TextForm::Ansi), data, size);
}

LSTATUS WINAPI RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classLength, LPDWORD reserved, LPDWORD subKeys,
                                LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                                LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptorSize,
                                PFILETIME lastWriteTime)
{
    // The wide class buffer is passed as null, and TextForm::Ansi tells reportKeyInfo to fill the
    // ANSI one.
    return reportKeyInfo(key, TextForm::Ansi, keyClass, nullptr, classLength, subKeys, maxSubKeyLength, maxClassLength,
                         values, maxValueNameLength, maxValueLength, securityDescriptorSize, lastWriteTime);
}

LSTATUS WINAPI RegDeleteValueA(HKEY key, LPCSTR valueName)
{
    return deleteValue(key, wideOrEmpty(valueName));
}

LSTATUS WINAPI RegDeleteKeyA(HKEY key, LPCSTR subKey)
{
    // A null sub-key is refused here, whereas RegDeleteValueA passes a null value name through to
    // wideOrEmpty.
    if (!subKey)
        return ERROR_INVALID_PARAMETER;
    return deleteKey(key, wideOrEmpty(subKey));
}
