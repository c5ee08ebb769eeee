/*
 * Both functions centre by the same arithmetic: the area's two opposite edges summed, less the
 * window's extent, halved. Only CentreOnOwnerOrScreen moves the window.
 */
#include "WindowCentring.h"

namespace VMK {
namespace {

RECT workAreaOf(HWND window)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    return monitor.rcWork;
}

} // namespace

void CentreOnOwnerOrScreen(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    RECT area{};
    HWND owner = GetWindow(window, GW_OWNER);
    if (owner && IsWindowVisible(owner) && !IsIconic(owner))
        GetWindowRect(owner, &area);
    else
        area = workAreaOf(window);
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    // Example: an owner spanning x 100 to 900 and a window 300 wide give (100 + 900 - 300) / 2 =
    // 350, so the window spans 350 to 650 around the owner's centre, 500.
    SetWindowPos(window, nullptr, (area.left + area.right - width) / 2, (area.top + area.bottom - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

POINT CentredOnWorkArea(HWND window, LONG width, LONG height)
{
    const RECT area = workAreaOf(window);
    // Example: a work area from 0 to 1920 and a window 801 wide give (1920 - 801) / 2 = 559, with
    // the half pixel dropped.
    return POINT{(area.right - area.left - width) / 2 + area.left, (area.bottom - area.top - height) / 2 + area.top};
}

} // namespace VMK
