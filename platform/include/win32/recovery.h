#pragma once
// Restart registration: how the system should start the program again after a hang or an update.
#include "win32/types.h"

#define RESTART_MAX_CMD_LINE 1024
#define RESTART_NO_CRASH 1
#define RESTART_NO_HANG 2
#define RESTART_NO_PATCH 4
#define RESTART_NO_REBOOT 8

HRESULT WINAPI RegisterApplicationRestart(PCWSTR commandLine, DWORD flags);
HRESULT WINAPI UnregisterApplicationRestart();
