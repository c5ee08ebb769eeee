#pragma once
// Other programs' processes found by their executable's file name in a process snapshot.
#include <windows.h>

namespace VMK {

namespace RunningPrograms {

// The last process in snapshot order whose executable is exactly `exeName` (case counts), the
// first entry (the idle process) never examined; 0 when none runs or the list cannot be read.
DWORD lastNamed(const wchar_t* exeName);
// Terminates every process whose executable is `exeName` regardless of ASCII case; how many.
int terminateAllNamed(const wchar_t* exeName);
// Posts a close request (WM_SYSCOMMAND SC_CLOSE) to the first top-level window of the process;
// false when it has none.
bool closeFirstWindowOf(DWORD processId);

} // namespace RunningPrograms

} // namespace VMK
