// A window's placement (show state and restored rectangle) and OpenIcon, for the program's own
// windows and simulated programs' windows. The restored rectangle of a top-level window other
// than a tool window is in workspace coordinates: relative to the work area of the monitor it
// lies on, so that a taskbar on the left or top shifts it; a tool window's is in screen
// coordinates.
#include "TrackSizes.h"
#include "kernel/LastError.h"
#include "WindowManager.h"
#include "display/DisplayModel.h"

namespace win32::window {

using kernel::failed;

namespace {

// A window this process may place: its own, or a simulated program's.
std::optional<sim::DesktopWindow> placeable(HWND window, DWORD& error)
{
    const auto described = describe(window);
    if (!described) {
        error = ERROR_INVALID_WINDOW_HANDLE;
        return std::nullopt;
    }
    if (described->handle == desktop().desktopWindow() || (!local(window) && !desktop().window(described->handle))) {
        error = ERROR_ACCESS_DENIED;
        return std::nullopt;
    }
    return described;
}

UINT showCommandOf(sim::ShowState state)
{
    switch (state) {
    case sim::ShowState::Minimized:
        return SW_SHOWMINIMIZED;
    case sim::ShowState::Maximized:
        return SW_SHOWMAXIMIZED;
    default:
        return SW_SHOWNORMAL;
    }
}

bool placedInWorkspace(const sim::DesktopWindow& window)
{
    return window.isTopLevel() && !(window.exStyle & WS_EX_TOOLWINDOW);
}

// How far the work area of the monitor a rectangle lies on is from that monitor's corner (0, 0
// on a monitor without the taskbar).
POINT workspaceOffset(const sim::Rect& rect)
{
    const sim::DisplayState state = display::displays().state();
    const std::optional<size_t> source = state.sourceNearest(rect);
    if (!source)
        return POINT{0, 0};
    const sim::Rect monitor = state.monitorRect(*source);
    const sim::Rect work = state.workArea(*source);
    return POINT{work.left - monitor.left, work.top - monitor.top};
}

sim::Rect shifted(const sim::Rect& rect, LONG dx, LONG dy)
{
    return sim::Rect{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

} // namespace
} // namespace win32::window

using namespace win32::window;

BOOL WINAPI GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement)
{
    const auto described = describe(window);
    if (!described)
        return failed(ERROR_INVALID_WINDOW_HANDLE);
    if (!placement || placement->length != sizeof(WINDOWPLACEMENT))
        return failed(ERROR_INVALID_PARAMETER);
    sim::Rect normal = described->showState == sim::ShowState::Normal ? described->rect : described->normalRect;
    if (placedInWorkspace(*described)) {
        const POINT offset = workspaceOffset(normal);
        normal = shifted(normal, -offset.x, -offset.y);
    }
    placement->flags = described->showState == sim::ShowState::Minimized && described->restoreToMaximized
                           ? WPF_RESTORETOMAXIMIZED
                           : 0;
    placement->showCmd = showCommandOf(described->showState);
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    placement->rcNormalPosition = RECT{normal.left, normal.top, normal.right, normal.bottom};
    return TRUE;
}

BOOL WINAPI SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement)
{
    DWORD error = ERROR_SUCCESS;
    const auto described = placeable(window, error);
    if (!described)
        return failed(error);
    if (!placement || placement->length != sizeof(WINDOWPLACEMENT) || placement->showCmd > SW_FORCEMINIMIZE)
        return failed(ERROR_INVALID_PARAMETER);
    const RECT& asked = placement->rcNormalPosition;
    sim::Rect normal{asked.left, asked.top, asked.right, asked.bottom};
    if (placedInWorkspace(*described)) {
        const POINT offset = workspaceOffset(normal);
        normal = shifted(normal, offset.x, offset.y);
    }
    const SIZE fitted = fittedToTrackSize(*described, SIZE{normal.width(), normal.height()});
    normal.right = normal.left + fitted.cx;
    normal.bottom = normal.top + fitted.cy;
    if (described->showState == sim::ShowState::Normal && local(window)) {
        // The program's own window learns of the move as from SetWindowPos.
        SetWindowPos(window, nullptr, normal.left, normal.top, normal.width(), normal.height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        desktop().setNormalRect(described->handle, normal);
    }
    // A minimised window comes back maximised on its next restore only when the placement says
    // so, whether it stays minimised or the placement restores it.
    const bool restoreToMaximized = placement->flags & WPF_RESTORETOMAXIMIZED;
    if (described->showState == sim::ShowState::Minimized)
        desktop().setRestoreToMaximized(described->handle, restoreToMaximized);
    ShowWindow(window, static_cast<int>(placement->showCmd));
    const auto placed = desktop().window(described->handle);
    if (placed && placed->showState == sim::ShowState::Minimized)
        desktop().setRestoreToMaximized(described->handle, restoreToMaximized);
    return TRUE;
}

BOOL WINAPI OpenIcon(HWND window)
{
    DWORD error = ERROR_SUCCESS;
    const auto described = placeable(window, error);
    if (!described)
        return failed(error);
    ShowWindow(window, SW_RESTORE);
    return TRUE;
}
