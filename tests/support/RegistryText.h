#pragma once
// Reading a text value of the simulated machine's registry through the Win32 API, as the
// product's readers do.
#include <windows.h>

#include <optional>
#include <string>

namespace test {

// The REG_SZ value `name` of `key` below `hive`; nullopt when absent or of another type.
std::optional<std::wstring> registryText(HKEY hive, const wchar_t* key, const wchar_t* name);

} // namespace test
