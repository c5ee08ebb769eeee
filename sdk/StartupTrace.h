#pragma once
// The line the program's log gets for each monitor of the desktop when the process starts.

// Enumerates the desktop's monitors once, logging each monitor handle and device context
// ("hMonitor: 0x.. hdcMonitor: 0x..") and then "EnumDisplayMonitors done". Nothing is
// enumerated while the program's log is off.
void TraceDesktopMonitors();
