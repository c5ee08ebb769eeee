#pragma once
// Values the tests put into the machine's registry before the product reads it, in either hive
// (machine-hive writes are made as an administrator).
#include <windows.h>

#include <string>
#include <vector>

namespace test {

// Creates the key and sets a value; fails the test when Windows refuses.
void writeRegistryValue(HKEY hive, const std::wstring& keyPath, const std::wstring& name, DWORD type,
                        const std::vector<BYTE>& data);
// A REG_SZ value with its terminator.
void writeRegistryText(HKEY hive, const std::wstring& keyPath, const std::wstring& name, const std::wstring& text);
// The value's type and data as Windows returns them; type REG_NONE and no data when missing.
std::pair<DWORD, std::vector<BYTE>> readRegistryValue(HKEY hive, const std::wstring& keyPath, const std::wstring& name);
// A REG_SZ value's text (the first string), or "<missing>".
std::wstring readRegistryText(HKEY hive, const std::wstring& keyPath, const std::wstring& name);

} // namespace test
