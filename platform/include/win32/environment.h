#pragma once
// Environment strings beyond single variables.
#include "win32/types.h"

// Returns the characters the expansion needs with its terminator; the text is written only
// when `size` holds that many.
DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size);

#define ExpandEnvironmentStrings ExpandEnvironmentStringsW
