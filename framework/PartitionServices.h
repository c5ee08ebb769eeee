#pragma once
// What the application core relies on of the desktop partition. The partition defines these;
// the core's tray menu and hidden window call them.
#include <windows.h>

#include <string>

namespace VMK {

// The desktop-partition plug-in (plug-in id 1). It depends on plug-ins 3 and 13 and reports
// state 1 once both run; its menu commands may destroy the product.
class DPPlugin_TAVO;

// The partition's data-event arguments; the core passes them on without reading them.
class PartitionChangedEventArgs;
class DPSnapEventArgs;

// The partition's window while the partition runs in this process, else null. The tray menu
// shows the partition's entries only while it exists.
extern HWND DPPluginWindow;

// True when the desktop-partition plug-in exists and reports the partition enabled.
bool isPartitionEnabled();

// The language resources' string `id` into `text` (empty when missing); returns text.c_str().
const wchar_t* LoadResText(UINT id, std::wstring& text);

// Builds the partition's menus into a menu the caller owns; made on the caller's stack.
class DPMenu {
public:
    // One item per visible window, with its icon when `withIcons`; command ids count up from
    // `firstCommandId`.
    void appendWindowList(HMENU menu, UINT firstCommandId, bool withIcons);
    // The partition's submenu (each monitor's layouts, identify, disable/enable). Its command
    // ids lie from 0x3400 to 0x3720 and come back as system event 17.
    void appendPartitionSubmenu(HMENU menu);
};

} // namespace VMK
