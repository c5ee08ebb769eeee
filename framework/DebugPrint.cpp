#include "DebugPrint.h"

#include "DebugLog.h"

#include <cstdarg>
#include <cstdint>

void DebugPrint(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    VMK::DebugLog::process().print(format, args);
    va_end(args);
}

BOOL CALLBACK TraceMonitorEnumProc(HMONITOR monitor, HDC dc, LPRECT, LPARAM)
{
    // The handles are logged by their low 32 bits, as the line has always shown them.
    DebugPrint(L"hMonitor: 0x%x hdcMonitor: 0x%x\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(monitor)),
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(dc)));
    return TRUE;
}
