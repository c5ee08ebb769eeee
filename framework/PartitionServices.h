#pragma once
// What the application core relies on of the desktop partition. The partition defines these;
// the core's tray menu and hidden window call them. The tray builds the partition's menu part
// with the partition's own menu builder (DPMenu.h).
#include <windows.h>

#include <atomic>
#include <string>

namespace VMK {

// The desktop-partition plug-in (plug-in id 1). It depends on plug-ins 3 and 13 and reports
// state 1 once both run; its menu commands may destroy the product.
class DPPlugin_TAVO;

// The partition's data-event arguments; the core passes them on without reading them.
class PartitionChangedEventArgs;
class DPSnapEventArgs;

// The partition's window while the partition runs in this process, else null. The tray menu
// shows the partition's entries only while it exists. Set on the partition's window thread and
// read on others.
extern std::atomic<HWND> DPPluginWindow;

// True when the desktop-partition plug-in exists and reports the partition enabled.
bool isPartitionEnabled();

// The language resources' string `id` into `text` (empty when missing); returns text.c_str().
const wchar_t* LoadResText(UINT id, std::wstring& text);

} // namespace VMK
