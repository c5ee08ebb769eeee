#pragma once
// The program's value "TAVO Monovue" under a Run key, which starts it hidden at sign-in
// ("startup_folder"): the machine's key (every user; writing it needs administrator rights) or,
// where the machine refuses, the current user's. Windows starts the program once for either, so
// only one of them is kept.
#include <ColorUtilityServices.h>

#include <windows.h>

#include <string>

namespace VMK {

namespace AutostartValue {

using Refusal = IAutostartState::Refusal;

// The value's text: the program's file in quotes (its folder holds blanks), then the argument.
std::wstring commandFor(const std::wstring& programFolder);

// The machine's value when the machine takes it (then the user's goes), else the user's; none
// when the machine's value cannot be rewritten but starts the program already.
Refusal turnOn(const std::wstring& programFolder);
// Removes both values; the machine's one stays where this user has no right to remove it, which
// is refused only while it starts the program.
Refusal turnOff(const std::wstring& programFolder);
// Whether a Run value of the program exists in `root` (HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER),
// whoever wrote it.
bool exists(HKEY root);
// Whether the value in `root` starts the program in `programFolder`: its command, a REG_EXPAND_SZ
// value's with its environment variables expanded, names that program's file (in quotes or not,
// with any arguments after it), as Windows compares paths (case aside, a name in its long or 8.3
// short form). A value left from a folder the program has since left starts nothing.
bool startsProgram(HKEY root, const std::wstring& programFolder);
// Whether Windows starts the program at sign-in: a value in either key that starts it.
bool startsWithWindows(const std::wstring& programFolder);

} // namespace AutostartValue

} // namespace VMK
