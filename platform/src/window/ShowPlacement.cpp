// A window's placement (show state and restored rectangle) and OpenIcon, for the program's own
// windows and simulated programs' windows. The taskbar lies at the bottom of the primary
// monitor, so the workspace coordinates of a placement equal screen coordinates.
#include "WindowManager.h"

namespace win32::window {
namespace {

BOOL failed(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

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
    const sim::Rect& normal = described->showState == sim::ShowState::Normal ? described->rect : described->normalRect;
    placement->flags = 0;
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
    if (!placement || placement->length != sizeof(WINDOWPLACEMENT))
        return failed(ERROR_INVALID_PARAMETER);
    const RECT& normal = placement->rcNormalPosition;
    if (described->showState == sim::ShowState::Normal && local(window)) {
        // The program's own window learns of the move as from SetWindowPos.
        SetWindowPos(window, nullptr, normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        desktop().setNormalRect(described->handle, sim::Rect{normal.left, normal.top, normal.right, normal.bottom});
    }
    ShowWindow(window, static_cast<int>(placement->showCmd));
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
