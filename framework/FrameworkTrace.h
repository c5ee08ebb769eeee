#pragma once
// The framework's own traces, separate from the program's log (DebugPrint): formatted into at
// most 2048 characters and sent to the debugger output only when the trace level allows it.
// The level is 0 in the shipped program, so only a developer who raises it sees them; traceInfo
// needs a level above 2, traceError a level above 0.
#include <windows.h>

void traceInfo(const wchar_t* format, ...);
void traceError(const wchar_t* format, ...);

// The process-wide trace level; 0 unless a developer (or a test) raises it.
int GetTraceLevel() noexcept;
void SetTraceLevel(int level) noexcept;
