#pragma once
// The keys a hosted browser would act on by itself, which the HTML dialogs keep from their
// pages: Esc (stop), F5 (refresh), the browser keys (back, forward, refresh, stop, search,
// favourites, home), the zoom keys (keypad and main plus and minus) and Scroll Lock.
#include <windows.h>

namespace VMK {

inline bool IsBrowserOrZoomKey(WPARAM key)
{
    switch (key) {
    case VK_ESCAPE:
    case VK_F5:
    case VK_ADD:
    case VK_SUBTRACT:
    case VK_SCROLL:
    case VK_OEM_PLUS:
    case VK_OEM_MINUS:
        return true;
    default:
        return key >= VK_BROWSER_BACK && key <= VK_BROWSER_HOME;
    }
}

} // namespace VMK
