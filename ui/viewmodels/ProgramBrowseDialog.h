#pragma once
// The Open dialog of the application page's "Add program": programs only, starting in the
// program-files folder. A chosen shortcut stands for its target.
#include <optional>
#include <string>

namespace VMK {

// The program to add: a shortcut's target (lower case), else the path chosen; nothing when the
// user cancelled or the shell cannot parse the path.
std::optional<std::wstring> askProgramToAdd();

} // namespace VMK
