/*
 * Passes the editor model's requests to the process's toolbar and tip. Each method first checks
 * whether the calling thread owns the window. It acts directly when it does, or when no window
 * exists yet; otherwise it posts a message so the window's own thread acts. moveToScreen alone
 * drops a call from another thread instead of posting it.
 */
#include "EditorChrome.h"

#include "DPEditToolbar.h"
#include "DPTipWindow.h"

#include <windows.h>

namespace VMK {
namespace {

// Compares the thread that created the window with the caller's thread.
bool onOwnThread(HWND window)
{
    return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
}

} // namespace

EditorChrome& EditorChrome::process()
{
    // A function-local static, built once on first use.
    static EditorChrome chrome;
    return chrome;
}

void EditorChrome::moveToScreen(int screen)
{
    DPEditToolbar* toolbar = DPEditToolbar::current();
    // The pointer's moves come from the grid windows, on the toolbar's own thread.
    if (toolbar != nullptr && (toolbar->window() == nullptr || onOwnThread(toolbar->window())))
        toolbar->moveToScreen(screen);
}

void EditorChrome::hideToolbar()
{
    DPEditToolbar* toolbar = DPEditToolbar::current();
    if (toolbar == nullptr)
        return;
    const HWND window = toolbar->window();
    if (window == nullptr || onOwnThread(window))
        toolbar->show(0);
    else
        PostMessageW(window, DPEditToolbar::kHideMessage, 0, 0);
}

void EditorChrome::hideTip()
{
    DPTipWindow& tip = DPTipWindow::process();
    const HWND window = tip.window();
    // A null window means there is nothing to post to, so the tip is called directly.
    if (window == nullptr || onOwnThread(window))
        tip.hideTip();
    else
        PostMessageW(window, WM_TIMER, DPTipWindow::kHideTimer, 0); // its own hiding, on its thread
}

} // namespace VMK
