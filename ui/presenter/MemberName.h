#pragma once
// Page members compare without regard to case unless a table says otherwise.
#include <windows.h>

#include <string>

namespace VMK {

inline bool isMember(const std::wstring& member, const wchar_t* name)
{
    return lstrcmpiW(member.c_str(), name) == 0;
}

} // namespace VMK
