#pragma once
// Named pipes ("\\.\pipe\<name>") between the processes and services of the machine. Clients
// open them with CreateFile and use ReadFile/WriteFile; servers create instances with
// CreateNamedPipe. A client opened with FILE_FLAG_OVERLAPPED may leave a read (or the read of
// TransactNamedPipe) pending until the reply comes (GetOverlappedResult, CancelIoEx); every
// other transfer completes before its call returns. Servers do not offer overlapped operation.
#include "win32/files.h"
#include "win32/types.h"

#define PIPE_ACCESS_INBOUND 0x00000001
#define PIPE_ACCESS_OUTBOUND 0x00000002
#define PIPE_ACCESS_DUPLEX 0x00000003
#define FILE_FLAG_FIRST_PIPE_INSTANCE 0x00080000

#define PIPE_TYPE_BYTE 0x00000000
#define PIPE_TYPE_MESSAGE 0x00000004
#define PIPE_READMODE_BYTE 0x00000000
#define PIPE_READMODE_MESSAGE 0x00000002
#define PIPE_WAIT 0x00000000
#define PIPE_NOWAIT 0x00000001
#define PIPE_ACCEPT_REMOTE_CLIENTS 0x00000000
#define PIPE_REJECT_REMOTE_CLIENTS 0x00000008
#define PIPE_UNLIMITED_INSTANCES 255

#define NMPWAIT_USE_DEFAULT_WAIT 0x00000000
#define NMPWAIT_NOWAIT 0x00000001
#define NMPWAIT_WAIT_FOREVER 0xFFFFFFFF

HANDLE WINAPI CreateNamedPipeW(LPCWSTR name, DWORD openMode, DWORD pipeMode, DWORD maxInstances, DWORD outBufferSize,
                               DWORD inBufferSize, DWORD defaultTimeOut, LPSECURITY_ATTRIBUTES security);
HANDLE WINAPI CreateNamedPipeA(LPCSTR name, DWORD openMode, DWORD pipeMode, DWORD maxInstances, DWORD outBufferSize,
                               DWORD inBufferSize, DWORD defaultTimeOut, LPSECURITY_ATTRIBUTES security);
BOOL WINAPI ConnectNamedPipe(HANDLE pipe, LPOVERLAPPED overlapped);
BOOL WINAPI DisconnectNamedPipe(HANDLE pipe);
BOOL WINAPI WaitNamedPipeW(LPCWSTR name, DWORD timeOut);
BOOL WINAPI WaitNamedPipeA(LPCSTR name, DWORD timeOut);
BOOL WINAPI SetNamedPipeHandleState(HANDLE pipe, LPDWORD mode, LPDWORD maxCollectionCount, LPDWORD collectDataTimeout);
BOOL WINAPI TransactNamedPipe(HANDLE pipe, LPVOID inBuffer, DWORD inBufferSize, LPVOID outBuffer, DWORD outBufferSize,
                              LPDWORD bytesRead, LPOVERLAPPED overlapped);
BOOL WINAPI CallNamedPipeW(LPCWSTR name, LPVOID inBuffer, DWORD inBufferSize, LPVOID outBuffer, DWORD outBufferSize,
                           LPDWORD bytesRead, DWORD timeOut);
BOOL WINAPI CallNamedPipeA(LPCSTR name, LPVOID inBuffer, DWORD inBufferSize, LPVOID outBuffer, DWORD outBufferSize,
                           LPDWORD bytesRead, DWORD timeOut);
BOOL WINAPI GetNamedPipeServerProcessId(HANDLE pipe, PULONG serverProcessId);
BOOL WINAPI GetNamedPipeClientProcessId(HANDLE pipe, PULONG clientProcessId);

#ifdef UNICODE
#define CreateNamedPipe CreateNamedPipeW
#define WaitNamedPipe WaitNamedPipeW
#define CallNamedPipe CallNamedPipeW
#else
#define CreateNamedPipe CreateNamedPipeA
#define WaitNamedPipe WaitNamedPipeA
#define CallNamedPipe CallNamedPipeA
#endif
