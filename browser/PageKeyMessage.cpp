/*
 * Builds the MSG a keyboard event from the page would have produced, packing the repeat count,
 * scan code and state bits into lParam.
 */
#include "PageKeyMessage.h"

namespace browser {

MSG PageKeyMessage(HWND window, const PageKey& key)
{
    const bool system = key.alt || key.virtualKey == VK_F10 || key.virtualKey == VK_MENU;
    MSG message{};
    message.hwnd = window;
    message.message = key.down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    message.wParam = key.virtualKey;
    // For a plain key-up with scan code s: 1 | s<<16 | 1<<30 | 1<<31.
    DWORD bits = 1 | ((MapVirtualKeyW(key.virtualKey, MAPVK_VK_TO_VSC) & 0xFF) << 16);
    if (key.extended)
        bits |= 1u << 24;
    if (key.alt)
        bits |= 1u << 29;
    if (!key.down || key.repeat)
        bits |= 1u << 30;
    if (!key.down)
        bits |= 1u << 31;
    message.lParam = static_cast<LPARAM>(bits);
    message.time = GetTickCount();
    GetCursorPos(&message.pt);
    return message;
}

} // namespace browser
