#pragma once
// The program's shortcut on the user's Desktop: a shell link to the program's file.
#include <string>

namespace VMK {

namespace DesktopShortcut {

// Whether `name` may name the shortcut's file in the Desktop folder: a plain file name ending
// in ".lnk", so that the page's text can never reach a file elsewhere.
bool isPlainLinkName(const std::wstring& name);
// Saves a link to `target` with `description` at `path`; false when it could not be saved.
bool save(const std::wstring& path, const std::wstring& target, const std::wstring& description);

} // namespace DesktopShortcut

} // namespace VMK
