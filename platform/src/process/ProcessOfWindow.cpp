// GetProcessHandleFromHwnd: the process behind a window, opened as an accessibility client
// opens it.
#include <oleacc.h>

HANDLE WINAPI GetProcessHandleFromHwnd(HWND window)
{
    DWORD processId = 0;
    if (!GetWindowThreadProcessId(window, &processId))
        return nullptr; // the window is gone; the call has set the error
    return OpenProcess(PROCESS_DUP_HANDLE | PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | SYNCHRONIZE,
                       FALSE, processId);
}
