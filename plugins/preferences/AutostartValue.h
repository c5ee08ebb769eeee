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
// when the machine's value is there already and cannot be rewritten, as it starts the program.
Refusal turnOn(const std::wstring& programFolder);
// Removes both values; the machine's one stays where this user has no right to remove it.
Refusal turnOff();
// Whether a Run value of the program exists in `root` (HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER),
// whoever wrote it.
bool exists(HKEY root);
// Whether Windows starts the program at sign-in: a value in either key.
bool startsWithWindows();

} // namespace AutostartValue

} // namespace VMK
