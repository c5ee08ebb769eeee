#pragma once
// The program's log line, usable from any thread and from the display SDK: formats up to
// 4096 characters and, when the environment variable "PRINTD" names a file, appends the line
// with a "MM/DD/YYYY hh:mm:ss - " stamp to it (UTF-16LE) and sends it to the debugger output.
// Without "PRINTD" nothing is written anywhere. Callers end their lines with "\n".
#include <windows.h>

void DebugPrint(const wchar_t* format, ...);

// A monitor-enumeration callback that logs each monitor and goes on.
BOOL CALLBACK TraceMonitorEnumProc(HMONITOR monitor, HDC dc, LPRECT rect, LPARAM data);
