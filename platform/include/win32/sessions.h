#pragma once
// The Windows session a process runs in: every process of the machine's user runs in its one
// interactive session.
#include "win32/types.h"

BOOL WINAPI ProcessIdToSessionId(DWORD processId, DWORD* sessionId);
