#pragma once
// Data protection: CryptProtectMemory and CryptUnprotectMemory (exported by Crypt32.dll).
#include <windows.h>

#define CRYPTPROTECTMEMORY_BLOCK_SIZE 16
#define CRYPTPROTECTMEMORY_SAME_PROCESS 0x00
#define CRYPTPROTECTMEMORY_CROSS_PROCESS 0x01
#define CRYPTPROTECTMEMORY_SAME_LOGON 0x02

// Transforms `bytes` bytes in place (a multiple of CRYPTPROTECTMEMORY_BLOCK_SIZE) with a key of
// the machine's session: for this process only (SAME_PROCESS), for every process of the
// machine (CROSS_PROCESS), or for the processes of the same user (SAME_LOGON).
BOOL WINAPI CryptProtectMemory(LPVOID data, DWORD bytes, DWORD flags);
BOOL WINAPI CryptUnprotectMemory(LPVOID data, DWORD bytes, DWORD flags);
