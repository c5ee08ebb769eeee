#pragma once
// Shcore.dll's per-monitor DPI, looked up at run time: Windows before 8.1 lacks it.
#include <windows.h>
#include <shellscalingapi.h>

namespace VMK {

using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);

// Forgets what it found before, loads Shcore.dll and looks GetDpiForMonitor up. Called on the
// main thread, by the application object's construction and by every new presenter.
void LoadShcoreApi();
// Null until LoadShcoreApi found it.
GetDpiForMonitorFunction ShcoreGetDpiForMonitor();

} // namespace VMK
