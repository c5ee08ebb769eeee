#pragma once
// A system event that came from a window message of the hidden window.
#include "SystemEventArgs.h"

#include <windows.h>

namespace VMK {

class WmNotificationArgs : public SystemEventArgs {
public:
    WmNotificationArgs(UINT message, WPARAM wParam, LPARAM lParam)
        : message(message), wParam(wParam), lParam(lParam)
    {
    }

    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

} // namespace VMK
