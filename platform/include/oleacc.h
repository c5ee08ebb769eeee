#pragma once
// Active Accessibility (exported by Oleacc.dll): the process behind a window.
#include <windows.h>

// A handle to the process that owns the window, with the rights an accessibility client
// needs (PROCESS_DUP_HANDLE | PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE |
// SYNCHRONIZE); null when the window or its process cannot be reached. CloseHandle ends it.
HANDLE WINAPI GetProcessHandleFromHwnd(HWND window);
