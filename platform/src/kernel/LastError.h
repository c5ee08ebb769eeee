#pragma once
// Internal: how a Win32 function that returns BOOL fails, its error left for GetLastError.
#include <windows.h>

namespace win32::kernel {

// Sets the calling thread's last error and gives the FALSE the function returns.
inline BOOL failed(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

} // namespace win32::kernel
