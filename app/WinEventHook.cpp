/*
 * Forwards each WinEvent to the application object; events arriving while no App instance exists
 * are dropped.
 */
#include "WinEventHook.h"

#include "App.h"

namespace VMK {

void CALLBACK WinEventHookProc(HWINEVENTHOOK, DWORD event, HWND window, LONG objectId, LONG childId,
                               DWORD eventThread, DWORD eventTime)
{
    if (App* app = App::instance())
        app->translateWinEvent(event, window, objectId, childId, eventThread, eventTime);
}

} // namespace VMK
