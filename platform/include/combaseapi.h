#pragma once
// COM's task-memory allocator: memory handed between a component and its caller
// (SHGetKnownFolderPath's path, for one).
#include "win32/types.h"

LPVOID WINAPI CoTaskMemAlloc(SIZE_T size);
LPVOID WINAPI CoTaskMemRealloc(LPVOID memory, SIZE_T size);
void WINAPI CoTaskMemFree(LPVOID memory);
