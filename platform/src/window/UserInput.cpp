// The user's mouse and keyboard reaching the program's windows. Mouse input goes to the window
// under the pointer, or to the capture window while one is set, as WM_MOUSEMOVE and the button
// messages with client coordinates and the MK_ flags of the buttons and keys held; a press
// activates the window's top-level window first, as a click does. Keys go to the focus window of
// the foreground window's thread. Input is posted to the window's thread, as Windows queues it.
#include "Capture.h"
#include "Focus.h"
#include "WindowManager.h"

#include <sim/HeldKeys.h>

namespace win32::window {
namespace {

const sim::HeldKeys& heldKeys()
{
    return sim::Machine::current().component<sim::HeldKeys>();
}

WPARAM mouseKeyFlags()
{
    const sim::HeldKeys& keys = heldKeys();
    WPARAM flags = 0;
    if (keys.isDown(VK_LBUTTON))
        flags |= MK_LBUTTON;
    if (keys.isDown(VK_RBUTTON))
        flags |= MK_RBUTTON;
    if (keys.isDown(VK_SHIFT))
        flags |= MK_SHIFT;
    if (keys.isDown(VK_CONTROL))
        flags |= MK_CONTROL;
    if (keys.isDown(VK_MBUTTON))
        flags |= MK_MBUTTON;
    return flags;
}

UINT mouseMessage(const sim::PointerInput& input)
{
    const bool left = input.button == sim::MouseButton::Left;
    switch (input.kind) {
    case sim::PointerInput::Kind::Press:
        return left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
    case sim::PointerInput::Kind::Release:
        return left ? WM_LBUTTONUP : WM_RBUTTONUP;
    case sim::PointerInput::Kind::Move:
        break;
    }
    return WM_MOUSEMOVE;
}

bool postInput(const MSG& message, UINT arrivalBits)
{
    std::lock_guard guard(kernel::lock());
    const auto target = localLocked(message.hwnd);
    if (!target)
        return false;
    const auto queue = queueLocked(target->threadId, false);
    return queue && postLocked(*queue, message, arrivalBits);
}

void activateByClick(const sim::DesktopWindow& clicked)
{
    sim::DesktopWindow topLevel = clicked;
    while (topLevel.parent) {
        const auto parent = desktop().window(topLevel.parent);
        if (!parent)
            return;
        topLevel = *parent;
    }
    if (!topLevel.messageOnly && !(topLevel.exStyle & WS_EX_NOACTIVATE))
        desktop().setForeground(topLevel.handle);
}

} // namespace

bool deliverPointerInput(const sim::PointerInput& input)
{
    HWND target = processCapture();
    const bool captured = target != nullptr;
    if (!captured) {
        target = toHwnd(input.window);
        if (!input.window || !local(target))
            return false;
    }
    const auto described = describe(target);
    if (!described)
        return false;
    if (input.kind == sim::PointerInput::Kind::Press && !captured)
        activateByClick(*described);
    // The client area is the whole window here (no frame is drawn), so client coordinates are
    // measured from the window's corner; outside it (under capture) they go negative.
    const LPARAM point = MAKELPARAM(input.x - described->rect.left, input.y - described->rect.top);
    const UINT bits = input.kind == sim::PointerInput::Kind::Move ? QS_MOUSEMOVE : QS_MOUSEBUTTON;
    postInput(MSG{target, mouseMessage(input), mouseKeyFlags(), point, GetTickCount(), POINT{input.x, input.y}}, bits);
    return true;
}

void deliverKeyInput(const sim::KeyInput& input)
{
    const auto foreground = local(toHwnd(desktop().foreground()));
    if (!foreground)
        return; // the keys go to another program
    const HWND focus = focusOf(foreground->threadId);
    if (!focus)
        return;
    const sim::HeldKeys& keys = heldKeys();
    const bool alt = keys.isDown(VK_MENU);
    // F10 and keys pressed with Alt (but not with Ctrl, which makes AltGr) are system keys.
    const bool system =
        input.virtualKey == VK_F10 || input.virtualKey == VK_MENU || (alt && !keys.isDown(VK_CONTROL));
    const UINT message = input.down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // Repeat count 1, scan code, extended key, Alt held, previous state, transition.
    const uint32_t bits = 1u | (uint32_t{input.scanCode} << 16) | (input.extended ? 1u << 24 : 0) |
                          (alt ? 1u << 29 : 0) | (input.wasDown ? 1u << 30 : 0) | (input.down ? 0 : 1u << 31);
    POINT cursor{};
    GetCursorPos(&cursor);
    postInput(MSG{focus, message, input.virtualKey, static_cast<LPARAM>(bits), GetTickCount(), cursor}, QS_KEY);
}

} // namespace win32::window
