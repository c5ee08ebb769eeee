#pragma once
// Internal to the menu area: a menu as the user sees it when it is shown, handed to the machine.
#include <windows.h>

#include <sim/PopupMenus.h>

#include <vector>

namespace win32::menu {

// The entries of the menu and of every submenu its items open; empty for a handle that is no menu.
std::vector<sim::MenuEntry> snapshotMenu(HMENU menu);

} // namespace win32::menu
