#pragma once
// Modules: the program's own image and the libraries it loads.
#include "win32/types.h"

// GetModuleHandleW(nullptr) is the program's own image.
HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName);
#define GetModuleHandle GetModuleHandleW
