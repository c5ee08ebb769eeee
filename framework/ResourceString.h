#pragma once
// Texts of the program's string table in the user interface's language.
#include <windows.h>

#include <string>

namespace VMK {

// String `id` of the language library in force (into 500 characters); when that has none, of the
// program's own module; when that has none either, `fallback`. Any thread.
std::wstring LoadResString(UINT id, const wchar_t* fallback);

} // namespace VMK
