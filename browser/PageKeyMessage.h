#pragma once
// A key the page's script saw, as the window message Windows would have queued for it.
#include <windows.h>

namespace browser {

// What page script reports of one key event.
struct PageKey {
    bool down = true;      // keydown, else keyup
    UINT virtualKey = 0;   // the browser's keyCode, which is Windows' virtual key
    bool repeat = false;   // an auto-repeated keydown
    bool extended = false; // one of the extended keys (arrows, Insert, Delete, Home, End, Page Up/Down, right Ctrl or Alt, keypad Enter or divide)
    bool alt = false;      // Alt is held
};

// WM_KEYDOWN / WM_KEYUP, or WM_SYSKEYDOWN / WM_SYSKEYUP with Alt (and for F10 and Alt itself),
// to `window`: wParam the virtual key, lParam a repeat count of 1, the scan code of the
// machine's layout (MapVirtualKeyW), the extended bit (24), the context bit (29) with Alt, the
// previous-state bit (30) on auto-repeat and on every key-up, and the transition bit (31) on
// key-up.
MSG PageKeyMessage(HWND window, const PageKey& key);

} // namespace browser
