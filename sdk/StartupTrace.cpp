/*
 * Enumerates the desktop's monitors through TraceMonitorEnumProc only while the process log is on,
 * then logs completion.
 */
#include "StartupTrace.h"

#include <DebugLog.h>
#include <DebugPrint.h>

#include <windows.h>

void TraceDesktopMonitors()
{
    if (!VMK::DebugLog::process().enabled())
        return;
    EnumDisplayMonitors(nullptr, nullptr, TraceMonitorEnumProc, 0);
    DebugPrint(L"EnumDisplayMonitors done");
}
