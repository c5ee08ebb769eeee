#pragma once
// The displays an application's window covers, on which its colour mode is applied.
#include "AppID.h"
#include "IAppSync.h"

#include <IDisplay.h>

#include <windows.h>

#include <list>

namespace VMK {

// Whether the identity's application is stored with a colour mode and its window has a size;
// with `out`, the displays that window covers. On the desktop with restoring on, restores
// every display instead and answers false.
bool GetAppWindowDisplays(IAppSync* appSync, IDisplay* displays, const AppID& id, std::list<DWORD>* out);
// The displays a window covers, each once: a maximised window's monitor, else the monitors
// under its corners (in the order left-top, right-top, left-bottom, right-bottom) and then any
// other monitor the window overlaps. Answers the count.
int GetWindowDisplays(IDisplay* displays, HWND window, std::list<DWORD>& ids);
// Appends the active displays shown on the monitor (\\.\DISPLAYn) not yet listed.
void AddDisplaysOfMonitor(IDisplay* displays, const std::wstring& device, std::list<DWORD>& ids);

} // namespace VMK
