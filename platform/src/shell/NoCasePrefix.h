#pragma once
// Internal to the shell: paths and parsing names compare without regard to case.
#include <sim/Text.h>

#include <string_view>

namespace win32::shell {

inline bool startsWithNoCase(std::wstring_view text, std::wstring_view prefix)
{
    return text.size() >= prefix.size() && sim::equalsNoCase(text.substr(0, prefix.size()), prefix);
}

} // namespace win32::shell
