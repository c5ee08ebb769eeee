// ProcessIdToSessionId: the program and the simulated programs all run in the machine's one
// interactive session.
#include <windows.h>

#include "window/WindowManager.h"

BOOL WINAPI ProcessIdToSessionId(DWORD processId, DWORD* sessionId)
{
    sim::Desktop& desktop = win32::window::desktop();
    if (!sessionId || (processId != GetCurrentProcessId() && !desktop.process(processId))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *sessionId = desktop.sessionId();
    return TRUE;
}
