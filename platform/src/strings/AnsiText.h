#pragma once
// Internal: the text arguments of the ANSI ("A") functions, which come in UTF-8 here and are
// handed on to the wide ("W") functions.
#include <windows.h>

#include <sim/Text.h>

#include <string>

namespace win32::strings {

// The text as UTF-16; a null pointer, which names nothing, as empty text.
inline std::wstring wideOrEmpty(LPCSTR text)
{
    return text ? sim::fromUtf8(text) : std::wstring();
}

} // namespace win32::strings
