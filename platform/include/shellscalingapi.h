#pragma once
// Shell scaling: the process's DPI awareness (exported by Shcore.dll).
#include <windows.h>

enum PROCESS_DPI_AWARENESS {
    PROCESS_DPI_UNAWARE = 0,
    PROCESS_SYSTEM_DPI_AWARE = 1,
    PROCESS_PER_MONITOR_DPI_AWARE = 2,
};

enum MONITOR_DPI_TYPE {
    MDT_EFFECTIVE_DPI = 0,
    MDT_ANGULAR_DPI = 1,
    MDT_RAW_DPI = 2,
    MDT_DEFAULT = MDT_EFFECTIVE_DPI,
};

// Once a process has declared its awareness, a second declaration fails with E_ACCESSDENIED.
HRESULT WINAPI SetProcessDpiAwareness(PROCESS_DPI_AWARENESS value);
HRESULT WINAPI GetProcessDpiAwareness(HANDLE process, PROCESS_DPI_AWARENESS* value);
// A monitor's DPI as the calling process's awareness lets it see: 96 for an unaware process,
// the system DPI for a system-aware one, the monitor's own for a per-monitor-aware one.
HRESULT WINAPI GetDpiForMonitor(HMONITOR monitor, MONITOR_DPI_TYPE type, UINT* dpiX, UINT* dpiY);
