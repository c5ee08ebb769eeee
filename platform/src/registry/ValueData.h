#pragma once
// Value data between the caller's form and the registry's: strings are WCHAR arrays (or ANSI
// text for the A forms) at the API and UTF-16LE in the registry; other types pass unchanged.
#include <windows.h>

#include <cstdint>
#include <vector>

namespace win32::registry {

enum class TextForm { Wide, Ansi };

bool isStringType(DWORD type);
std::vector<uint8_t> toStored(DWORD type, const BYTE* data, DWORD size, TextForm form);
std::vector<uint8_t> toCaller(DWORD type, const std::vector<uint8_t>& stored, TextForm form);

} // namespace win32::registry
