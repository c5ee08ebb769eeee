#pragma once
// What a dropped or browsed shell item stands for: a program file, a shortcut's target (an
// advertised shortcut's included) or a packaged application's id; and a file's shell icon.
#include <windows.h>
#include <shlobj.h>

#include <string>

namespace VMK {

// The item's parsing name when it is an application id; else what ResolveShortcutTarget gives.
bool GetShellItemPath(PCIDLIST_ABSOLUTE item, std::wstring& fileName, std::wstring& target);
// A shortcut's target (lower-cased, or the id of a packaged application), an advertised
// shortcut's installed component path, else the item path itself (lower-cased); fileName is the
// target's lower-case file name. False when the shortcut's component cannot be provided (target
// unchanged) or its id list has no name.
bool ResolveShortcutTarget(PCIDLIST_ABSOLUTE item, const std::wstring& itemPath, std::wstring& fileName,
                           std::wstring& target);
// The file's shell icon (large first when asked for, then small), else the system's application
// icon.
HICON GetFileIcon(const std::wstring& path, bool large);

} // namespace VMK
