// Showing a popup menu: the machine records the menu as the user sees it and answers with the
// user's choice; the owner window is told what Windows tells it.
#include "MenuSnapshot.h"

#include <sim/PopupMenus.h>

namespace {

HWND topLevel(HWND window)
{
    const HWND root = GetAncestor(window, GA_ROOT);
    return root ? root : window;
}

BOOL track(HMENU menu, UINT flags, int x, int y, HWND owner)
{
    if (!IsMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (!IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const bool notify = !(flags & TPM_NONOTIFY);
    if (notify) {
        SendMessageW(owner, WM_ENTERMENULOOP, TRUE, 0);
        SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    }

    sim::ShownMenu shown;
    shown.owner = reinterpret_cast<uintptr_t>(owner);
    shown.x = x;
    shown.y = y;
    shown.flags = flags;
    // Without the owner in the foreground, Windows does not close the menu when the user
    // clicks elsewhere; the record lets tests see that the program took care of it.
    shown.ownerWasForeground = GetForegroundWindow() == topLevel(owner);
    shown.entries = win32::menu::snapshotMenu(menu);
    const uint32_t chosen = sim::Machine::current().component<sim::PopupMenus>().show(std::move(shown));

    if (notify)
        SendMessageW(owner, WM_EXITMENULOOP, TRUE, 0);
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    if (chosen)
        PostMessageW(owner, WM_COMMAND, chosen, 0);
    return TRUE;
}

} // namespace

BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    return track(menu, flags, x, y, owner);
}

BOOL WINAPI TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params)
{
    if (params && params->cbSize != sizeof(TPMPARAMS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return track(menu, flags, x, y, owner);
}
