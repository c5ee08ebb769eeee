#pragma once
// Internal to the processes area: access tokens as kernel objects, one for each OpenProcessToken,
// holding the account its process runs under.
#include <windows.h>

namespace win32::process {

// A handle to the token of a process that runs as LocalSystem or as the machine's user.
HANDLE addTokenHandle(bool localSystem, DWORD access);

} // namespace win32::process
