#pragma once
// The commands of the partition's menus, whether the partition's own popups or the tray menu
// opened them: each monitor's layouts, identify, the switches, enable and disable, exit.
//
// Threads: the plug-in window's.
#include <windows.h>

namespace VMK {

class IProduct;

// A layout command of the menus: the monitor it names and its code for monitor 0.
struct LayoutCommand {
    int monitor;
    int code;
};
// Items 13313 to 13513 carry a monitor in steps of 30; any other item is the code itself.
LayoutCommand decodeCommand(UINT item);
// The layout a code selects; -1 for a code that selects none.
int layoutOfCode(int code);

// True when the message was handled, with its result; false leaves it to DefWindowProcW.
bool handlePartitionCommand(IProduct* product, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

} // namespace VMK
