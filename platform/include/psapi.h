#pragma once
// The process-status functions of psapi.dll: the modules of another process.
#include "win32/types.h"

#define LIST_MODULES_DEFAULT 0x00
#define LIST_MODULES_32BIT 0x01
#define LIST_MODULES_64BIT 0x02
#define LIST_MODULES_ALL 0x03

// The process's image comes first. A 32-bit program cannot list a 64-bit process's modules
// (ERROR_PARTIAL_COPY), as under WOW64 on Windows.
BOOL WINAPI EnumProcessModulesEx(HANDLE process, HMODULE* modules, DWORD bytes, LPDWORD bytesNeeded, DWORD filter);
// A null module stands for the process's image. Returns the length copied, 0 on failure.
DWORD WINAPI GetModuleFileNameExW(HANDLE process, HMODULE module, LPWSTR fileName, DWORD size);

#define GetModuleFileNameEx GetModuleFileNameExW
