#pragma once
// The Open dialog of the application page's "Add program": programs only, starting in the
// program-files folder. A chosen shortcut stands for its target.
#include <windows.h>

#include <optional>
#include <string>

namespace VMK {

// The program to add: a shortcut's target (lower case), else the path chosen; nothing when the
// user cancelled or the shell cannot parse the path. `owner` is the page's dialog, which keeps
// the file dialog in front of it and of the browser showing the page.
std::optional<std::wstring> askProgramToAdd(HWND owner);

} // namespace VMK
