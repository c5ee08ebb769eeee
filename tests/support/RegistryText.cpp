#include "support/RegistryText.h"

namespace test {

std::optional<std::wstring> registryText(HKEY hive, const wchar_t* key, const wchar_t* name)
{
    WCHAR text[512] = {};
    DWORD size = sizeof(text);
    if (RegGetValueW(hive, key, name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(text);
}

} // namespace test
