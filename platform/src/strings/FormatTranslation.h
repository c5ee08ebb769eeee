#pragma once
// Internal: rewrites a format string in Microsoft's conventions into the host C library's.
#include <string>

namespace win32::strings {

// In a wide format Microsoft reads %s and %c as wide and %S, %hs, %C, %hc as narrow; in a
// narrow format %S and %C are wide. %I64, %I32 and %I size the integer. The host reads plain
// %s and %c as narrow everywhere, so the result spells every string and character size out.
std::wstring hostWideFormat(const wchar_t* format);
std::string hostNarrowFormat(const char* format);

} // namespace win32::strings
