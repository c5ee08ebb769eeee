#pragma once
// The texts of the shell context menu's entries.
#include <windows.h>

#include <string>

namespace VMK {

// "Tune Display", which shows the program's interface (command 3251).
constexpr UINT kTuneDisplayTextId = 113;
constexpr UINT kShowInterfaceCommand = 3251;
constexpr const wchar_t* kTopPopupText = L"TAVO Monovue";

// The text of a string id: the language resources', else the program's own string table's,
// else the program's English text, so that no entry of the menu is ever blank.
std::wstring contextMenuText(UINT id);

} // namespace VMK
