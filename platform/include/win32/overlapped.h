#pragma once
// Overlapped input and output. Files complete every transfer before the call returns; a pipe
// opened with FILE_FLAG_OVERLAPPED may leave a read pending (ERROR_IO_PENDING) until a
// message arrives or the read is cancelled.
#include "win32/files.h"

#define ERROR_OPERATION_ABORTED 995L
#define ERROR_IO_INCOMPLETE 996L

// Waits for the operation when `wait` is set; ERROR_IO_INCOMPLETE otherwise while it is still
// pending. A cancelled operation ends with ERROR_OPERATION_ABORTED.
BOOL WINAPI GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD transferred, BOOL wait);
// Cancels the handle's pending operation that `overlapped` names (every one when null);
// ERROR_NOT_FOUND when none is pending.
BOOL WINAPI CancelIoEx(HANDLE file, LPOVERLAPPED overlapped);
