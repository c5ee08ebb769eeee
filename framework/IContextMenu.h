#pragma once
// The shell context-menu plug-in (plug-in id 10) as the application and the other plug-ins see
// it: it publishes the menu that the shell extension shows.
#include <windows.h>

namespace VMK {

class IContextMenu {
public:
    virtual ~IContextMenu() = default;
    // Rebuilds and publishes the menu, or publishes an empty one while the menu is switched off.
    virtual void update() = 0;
    // The window that receives the chosen command as WM_COMMAND.
    virtual void setWindow(HWND window) = 0;
};

} // namespace VMK
