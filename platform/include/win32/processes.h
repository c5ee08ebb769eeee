#pragma once
// Other processes: opening them by id and asking for their image.
#include "win32/types.h"

#define PROCESS_NAME_NATIVE 0x00000001

// Fails with ERROR_INVALID_PARAMETER for an id no process has (and for the idle process) and
// with ERROR_ACCESS_DENIED for a protected process.
HANDLE WINAPI OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);
// The id of the process a handle names; 0 with the error set when the handle lacks a query right.
DWORD WINAPI GetProcessId(HANDLE process);
// `size` holds the buffer's capacity in characters and receives the length written.
BOOL WINAPI QueryFullProcessImageNameW(HANDLE process, DWORD flags, LPWSTR buffer, PDWORD size);
// Ends a process of a simulated program (the handle needs PROCESS_TERMINATE); one that has
// already ended fails with ERROR_ACCESS_DENIED.
BOOL WINAPI TerminateProcess(HANDLE process, UINT exitCode);
