#pragma once
// The ids the partition's menus give their items and the plug-in window's command handling
// takes back, and the language string both look the window list up by: the two sides must
// agree on every one.
#include <windows.h>

namespace VMK {

// A monitor's layout items lie this many ids after the previous monitor's.
constexpr UINT kCommandsPerMonitor = 30;
constexpr UINT kIdentifyCommand = 13612;
constexpr UINT kExitCommand = 13614;
// Opens the layout editor.
constexpr UINT kCustomiseCommand = 13617;
constexpr UINT kEnableCommand = 13618;
constexpr UINT kDisableCommand = 13619;
// The window list: one item a window, its handle as the item's data.
constexpr UINT kFirstWindowCommand = 13712;
constexpr UINT kLastWindowCommand = 13912;
// "Find Windows", the window list's submenu.
constexpr UINT kFindWindowsText = 129;

} // namespace VMK
