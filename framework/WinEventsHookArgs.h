#pragma once
// A system event that came from the WinEvent hook (foreground, create, destroy, location,
// move/size).
#include "SystemEventArgs.h"

#include <windows.h>

namespace VMK {

class WinEventsHookArgs : public SystemEventArgs {
public:
    WinEventsHookArgs(HWND window, LONG objectId, LONG childId, DWORD eventThread, DWORD eventTime)
        : window(window), objectId(objectId), childId(childId), eventThread(eventThread), eventTime(eventTime)
    {
    }

    HWND window;
    LONG objectId;
    LONG childId;
    // Thread that raised the event.
    DWORD eventThread;
    // When it was raised, in milliseconds.
    DWORD eventTime;
};

} // namespace VMK
