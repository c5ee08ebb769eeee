/*
 * Works out the WM_GETMINMAXINFO values the system fills in for a window and clamps requested
 * sizes to them. minMaxInfoOf starts from the system metrics, puts the maximised size and place on
 * the work area of the monitor nearest the window's restored rectangle, and then lets the window's
 * own track sizes override; fittedToTrackSize applies the result only to windows with a sizing
 * border.
 */
#include "TrackSizes.h"

#include "display/DisplayModel.h"

#include <sim/Desktop.h>

#include <algorithm>

namespace win32::window {

MINMAXINFO minMaxInfoOf(const sim::DesktopWindow& window)
{
    MINMAXINFO info{};
    info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    info.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    // Maximised, the window fills its monitor's work area: its size, and its place relative to
    // the monitor's corner.
    const sim::DisplayState state = display::displays().state();
    // A minimised or maximised window is measured by its restored rectangle, not its current one.
    const sim::Rect& place = window.showState == sim::ShowState::Normal ? window.rect : window.normalRect;
    if (const std::optional<size_t> source = state.sourceNearest(place)) {
        const sim::Rect monitor = state.monitorRect(*source);
        const sim::Rect work = state.workArea(*source);
        info.ptMaxSize = POINT{work.width(), work.height()};
        info.ptMaxPosition = POINT{work.left - monitor.left, work.top - monitor.top};
    } else {
        const sim::Rect screen = sim::Machine::current().component<sim::Desktop>().screenRect();
        info.ptMaxSize = POINT{screen.width(), screen.height()};
    }
    if (window.minTrack)
        info.ptMinTrackSize = POINT{window.minTrack->width, window.minTrack->height};
    if (window.maxTrack)
        info.ptMaxTrackSize = POINT{window.maxTrack->width, window.maxTrack->height};
    return info;
}

SIZE fittedToTrackSize(const sim::DesktopWindow& window, SIZE size)
{
    if (!(window.style & WS_THICKFRAME))
        return size;
    const MINMAXINFO info = minMaxInfoOf(window);
    // The minimum wins where the two disagree, as the system resolves them.
    const LONG maxWidth = std::max(info.ptMaxTrackSize.x, info.ptMinTrackSize.x);
    const LONG maxHeight = std::max(info.ptMaxTrackSize.y, info.ptMinTrackSize.y);
    // For example, with a minimum width of 100, a maximum of 80 and a request of 50, the width
    // becomes clamp(50, 100, 100) = 100.
    return SIZE{std::clamp(size.cx, info.ptMinTrackSize.x, maxWidth),
                std::clamp(size.cy, info.ptMinTrackSize.y, maxHeight)};
}

} // namespace win32::window
