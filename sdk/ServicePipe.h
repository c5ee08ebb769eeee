#pragma once
// One request and its reply on a Windows service's message pipe, accepted only from the
// service's own process: any local process may create a pipe name before the service does,
// so the pipe is opened as a handle and its server's process id compared with the one the
// service control manager reports for the running service before anything is written.
#include <windows.h>

// Answers ERROR_SUCCESS with the reply's size in `*replied`, or the failure: the service's
// error when it does not run (ERROR_SERVICE_NOT_ACTIVE, ERROR_SERVICE_DOES_NOT_EXIST ...),
// the pipe's when it cannot be opened or used within `timeoutMs` (ERROR_MORE_DATA for a reply
// longer than `replyCapacity`), ERROR_ACCESS_DENIED when another process serves the pipe.
DWORD TransactServicePipe(const char* serviceName, const char* pipeName, const void* request, DWORD requestSize,
                          void* reply, DWORD replyCapacity, DWORD* replied, DWORD timeoutMs);

// The process id of the running service; ERROR_SUCCESS or the failure.
DWORD GetServiceProcessId(const char* serviceName, DWORD* processId);
