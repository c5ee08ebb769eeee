#pragma once
// The C runtime's thread start, as Windows programs call it.
#include "win32/types.h"

using _beginthreadex_proc_type = unsigned(__stdcall*)(void* parameter);
uintptr_t _beginthreadex(void* security, unsigned stackSize, _beginthreadex_proc_type start, void* parameter,
                         unsigned flags, unsigned* threadId);
[[noreturn]] void _endthreadex(unsigned exitCode);
