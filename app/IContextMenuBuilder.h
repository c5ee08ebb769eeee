#pragma once
// Builds and publishes the shell context-menu block; owned by the context-menu plug-in. Any
// thread; an implementation serialises its builds.
#include <windows.h>

namespace VMK {

class IContextMenuBuilder {
public:
    virtual ~IContextMenuBuilder() = default;
    // Builds the whole menu and publishes it.
    virtual void build() = 0;
    // Publishes a block with the header only, once a build has named the block.
    virtual void publishEmpty() = 0;
    // The window that receives the chosen command, for the headers written from now on.
    virtual void setWindow(HWND window) = 0;
};

} // namespace VMK
