// Where windows are and how they show: rectangles, SetWindowPos, ShowWindow, z-order and the
// foreground window.
#include "SessionPeers.h"
#include "TrackSizes.h"
#include "UpdateRegions.h"
#include "WindowManager.h"

namespace win32::window {
namespace {

RECT toRect(const sim::Rect& rect)
{
    return RECT{rect.left, rect.top, rect.right, rect.bottom};
}

bool isSimulated(HWND window)
{
    // On the desktop, not the desktop window, and not this process's. A window of another real
    // process, known only through the session peers, is not simulated.
    return handleValue(window) != desktop().desktopWindow() && desktop().window(handleValue(window)) && !local(window);
}

void applyZOrder(uint32_t handle, HWND insertAfter)
{
    // The four special handles pick desktop operations; any other handle places the window
    // directly behind that window.
    if (insertAfter == HWND_TOPMOST)
        desktop().setTopmost(handle, true);
    else if (insertAfter == HWND_NOTOPMOST)
        desktop().setTopmost(handle, false);
    else if (insertAfter == HWND_BOTTOM)
        desktop().sendToBottom(handle);
    else if (insertAfter == HWND_TOP)
        desktop().bringToTop(handle);
    else
        desktop().placeBehind(handle, handleValue(insertAfter));
}

// Child positions are relative to the parent's screen rectangle. A top-level window, or one whose
// parent is gone from the desktop, gets an empty rectangle and so origin 0,0.
sim::Rect parentOrigin(const sim::DesktopWindow& window)
{
    if (window.parent) {
        if (auto parent = desktop().window(window.parent))
            return parent->rect;
    }
    return sim::Rect{};
}

} // namespace
} // namespace win32::window

using namespace win32::window;
namespace kernel = win32::kernel;

BOOL WINAPI GetWindowRect(HWND window, LPRECT rect)
{
    const auto described = describe(window);
    if (!described) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *rect = toRect(described->rect);
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rect)
{
    const auto described = describe(window);
    if (!described) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Windows here have no frame drawn, so the client area is the whole window.
    *rect = RECT{0, 0, described->rect.width(), described->rect.height()};
    return TRUE;
}

BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    const auto described = describe(window);
    // The desktop window itself can never be moved.
    if (!described || handleValue(window) == desktop().desktopWindow()) {
        SetLastError(described ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const bool own = local(window) != nullptr;
    // Windows of other real processes are refused: only this process's and simulated windows can
    // be placed.
    if (!own && !isSimulated(window)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const bool specialPlace = insertAfter == HWND_TOP || insertAfter == HWND_BOTTOM || insertAfter == HWND_TOPMOST ||
                              insertAfter == HWND_NOTOPMOST;
    // insertAfter is checked only when the z-order is to change.
    if (!(flags & SWP_NOZORDER) && !specialPlace && !describe(insertAfter)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const sim::Rect origin = parentOrigin(*described);
    // A simulated program's resizable window keeps within its track sizes, as its default
    // handling keeps it.
    if (!own && !(flags & SWP_NOSIZE)) {
        // The width and height are fitted only when the size is to change.
        const SIZE fitted = fittedToTrackSize(*described, SIZE{width, height});
        width = fitted.cx;
        height = fitted.cy;
    }
    // WINDOWPOS holds parent-relative coordinates. With SWP_NOMOVE the current place is converted
    // back: a child at screen left 130 of a parent at left 100 gets x 30.
    WINDOWPOS position{window,
                       insertAfter,
                       (flags & SWP_NOMOVE) ? described->rect.left - origin.left : x,
                       (flags & SWP_NOMOVE) ? described->rect.top - origin.top : y,
                       (flags & SWP_NOSIZE) ? described->rect.width() : width,
                       (flags & SWP_NOSIZE) ? described->rect.height() : height,
                       flags};
    // The procedure may rewrite position, its flags and insertAfter included, and what it leaves
    // is applied. Simulated windows get no messages.
    if (own && !(flags & SWP_NOSENDCHANGING))
        SendMessageW(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
    const uint32_t handle = described->handle;
    // The parent's origin is added back, so x 30 under a parent at 100 lands at screen left 130.
    const sim::Rect moved{origin.left + position.x, origin.top + position.y, origin.left + position.x + position.cx,
                          origin.top + position.y + position.cy};
    desktop().moveWindow(handle, moved);
    if (!(position.flags & SWP_NOZORDER))
        applyZOrder(handle, position.hwndInsertAfter);
    if (position.flags & SWP_SHOWWINDOW)
        desktop().setVisible(handle, true);
    if (position.flags & SWP_HIDEWINDOW)
        desktop().setVisible(handle, false);
    if (own) {
        // The old size comes from the record taken before the move.
        const bool resized = moved.width() != described->rect.width() || moved.height() != described->rect.height();
        // Hiding drops pending painting; a resize, or showing a window that was hidden, repaints
        // all of it.
        if (position.flags & SWP_HIDEWINDOW)
            clearUpdateRegion(window);
        else if (resized || ((position.flags & SWP_SHOWWINDOW) && !described->visible))
            invalidateWhole(window);
        // WM_WINDOWPOSCHANGED is sent after the desktop already holds the new place.
        SendMessageW(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
    }
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL)
{
    // The repaint argument is not used: repainting follows SetWindowPos's rule for a resize.
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL WINAPI ShowWindow(HWND window, int command)
{
    const auto described = describe(window);
    if (!described) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const bool own = local(window) != nullptr;
    if (!own && !isSimulated(window)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The answer is the visibility from before the call, not whether the command succeeded.
    const BOOL wasVisible = described->visible ? TRUE : FALSE;
    const uint32_t handle = described->handle;
    auto show = [&](bool visible) {
        // Nothing is sent when visibility already matches, so SW_SHOW on a visible window sends no
        // WM_SHOWWINDOW.
        if (described->visible == visible)
            return;
        if (own)
            SendMessageW(window, WM_SHOWWINDOW, visible ? TRUE : FALSE, 0);
        if (own) {
            // The change goes through the window's position change, as on Windows: a window that
            // takes the show flag out of it stays hidden.
            const sim::Rect origin = parentOrigin(*described);
            // The position stays as it is and only the show or hide flag asks for a change; only
            // WM_WINDOWPOSCHANGING is sent on this path.
            WINDOWPOS position{window, nullptr, described->rect.left - origin.left, described->rect.top - origin.top,
                               described->rect.width(), described->rect.height(),
                               static_cast<UINT>(SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                                                 (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW))};
            SendMessageW(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
            // When the procedure clears the flag, visibility and painting stay as they were.
            if (!(position.flags & (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW)))
                return;
        }
        desktop().setVisible(handle, visible);
        if (own && visible)
            invalidateWhole(window);
        else if (own)
            clearUpdateRegion(window);
    };
    // WM_SIZE carries the size the desktop holds after the change and goes only to this process's
    // windows; MAKELPARAM keeps 16 bits of each dimension.
    auto sized = [&](WPARAM kind) {
        if (!own)
            return;
        if (auto now = desktop().window(handle))
            SendMessageW(window, WM_SIZE, kind, MAKELPARAM(now->rect.width(), now->rect.height()));
    };
    bool activate = false;
    switch (command) {
    case SW_HIDE:
        show(false);
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
        show(true);
        // Restoring applies only to a minimised or maximised window; a normal one is only shown.
        if (described->showState != sim::ShowState::Normal) {
            // A window minimised from maximised comes back maximised.
            desktop().restore(handle);
            const auto restored = desktop().window(handle);
            sized(restored && restored->showState == sim::ShowState::Maximized ? SIZE_MAXIMIZED : SIZE_RESTORED);
        }
        activate = true;
        break;
    case SW_SHOW:
        show(true);
        activate = true;
        break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
        show(true);
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    // Every minimise command leaves activation off, so a minimised window never becomes the
    // foreground here.
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        show(true);
        desktop().minimize(handle);
        sized(SIZE_MINIMIZED);
        break;
    case SW_SHOWMAXIMIZED:
        show(true);
        desktop().maximize(handle);
        sized(SIZE_MAXIMIZED);
        activate = true;
        break;
    default:
        // An unknown command fails before anything is shown or changed.
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Showing a top-level window activates it unless asked not to (or it stayed hidden).
    const auto after = desktop().window(handle);
    // The record is read again because the procedure may have kept the window hidden; only
    // visible, top-level, non-message-only windows come forward.
    if (activate && !described->parent && !described->messageOnly && after && after->visible)
        desktop().setForeground(handle);
    return wasVisible;
}

BOOL WINAPI ShowWindowAsync(HWND window, int command)
{
    if (!describe(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The command runs at once on the calling thread. The answer is TRUE whenever the window
    // exists, whatever ShowWindow returned.
    ShowWindow(window, command);
    return TRUE;
}

HWND WINAPI GetForegroundWindow()
{
    return toHwnd(desktop().foreground());
}

BOOL WINAPI SetForegroundWindow(HWND window)
{
    const auto described = describe(window);
    // A message-only window cannot be the foreground; no error code is set.
    if (!described || described->messageOnly)
        return FALSE;
    // The foreground lock refuses the request without an error code, as Windows does.
    if (desktop().foregroundLockEnabled())
        return desktop().foreground() == described->handle ? TRUE : FALSE;
    // Desktop windows, this process's and simulated ones, come forward directly; what describe
    // found elsewhere belongs to another real process.
    if (desktop().window(described->handle)) {
        desktop().setForeground(described->handle);
        return TRUE;
    }
    // Another real process's window comes forward in that process.
    return SessionPeers::instance().send(*described, PeerRequest{PeerRequest::kForeground, described->handle})
               ? TRUE
               : FALSE;
}

BOOL WINAPI BringWindowToTop(HWND window)
{
    const auto described = describe(window);
    // Only desktop windows are raised; another real process's window counts as an invalid handle.
    if (!described || !desktop().window(described->handle)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    desktop().bringToTop(described->handle);
    return TRUE;
}
