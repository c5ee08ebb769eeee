// Monitors as the window manager sees them: one HMONITOR per source on the desktop; the
// monitor of a window follows from its rectangle on the simulated desktop.
#include "DeviceContexts.h"
#include "DisplayModel.h"

#include <sim/Desktop.h>
#include <sim/Machine.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

using namespace win32::display;

// The attached sources, the primary one first.
std::vector<size_t> desktopSources(const sim::DisplayState& state)
{
    std::vector<size_t> sources;
    const std::optional<size_t> primary = state.primarySource();
    if (primary)
        sources.push_back(*primary);
    // The comparison with the optional skips the primary already pushed; with no primary it never
    // matches, so every attached source is listed in index order, and unattached ones never
    // appear.
    for (size_t s = 0; s < state.sources.size(); ++s)
        if (state.sources[s].current.attached && s != primary)
            sources.push_back(s);
    return sources;
}

// Right and bottom edges belong to the neighbour.
bool contains(const RECT& rect, POINT point)
{
    // Example: for a monitor at {0, 0, 1920, 1080}, the point (1919, 0) is on it and (1920, 0) is
    // not.
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Rectangles that only touch, one ending at x = 1920 and one starting there, do not overlap; the
// all-zero result gives area() 0.
RECT intersection(const RECT& a, const RECT& b)
{
    RECT result{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    if (result.right <= result.left || result.bottom <= result.top)
        return RECT{0, 0, 0, 0};
    return result;
}

int64_t area(const RECT& rect)
{
    // The width is widened to 64 bits before multiplying, so a large desktop rectangle's area does
    // not overflow int.
    return int64_t(rect.right - rect.left) * (rect.bottom - rect.top);
}

// Squared distance between two rectangles (0 when they touch or overlap).
int64_t distance(const RECT& a, const RECT& b)
{
    // Each axis takes the gap on whichever side b lies, or 0 when the spans overlap. Example: a =
    // {2000, 0, 2001, 1} and b = {0, 0, 1920, 1080} give dx = max(0, 2000 - 1920 + 1, 0 - 2001 +
    // 1) = 81 and dy = 0, so 6561.
    const int64_t dx = std::max<int64_t>({0, int64_t(a.left) - b.right + 1, int64_t(b.left) - a.right + 1});
    const int64_t dy = std::max<int64_t>({0, int64_t(a.top) - b.bottom + 1, int64_t(b.top) - a.bottom + 1});
    return dx * dx + dy * dy;
}

// The monitor a rectangle lies on most; the nearest one, the primary one or none otherwise.
HMONITOR monitorFor(const RECT& rect, DWORD flags)
{
    const sim::DisplayState state = displays().state();
    const std::vector<size_t> sources = desktopSources(state);
    // MonitorFromPoint passes {x, y, x, y}, so a rectangle without width or height is a point: it
    // scores 1 on the monitor containing it, while a real rectangle scores its overlapping area.
    const bool point = rect.right <= rect.left || rect.bottom <= rect.top;
    std::optional<size_t> best;
    int64_t bestArea = 0;
    for (const size_t s : sources) {
        const RECT monitor = desktopRect(state.sources[s].current);
        const int64_t shared = point ? (contains(monitor, POINT{rect.left, rect.top}) ? 1 : 0)
                                     : area(intersection(monitor, rect));
        // Only a strictly larger score wins, and bestArea starts at 0, so a monitor needs some
        // overlap, and ties go to the earlier source, the primary first.
        if (shared > bestArea) {
            best = s;
            bestArea = shared;
        }
    }
    // The fallbacks test flags for equality; any other value, MONITOR_DEFAULTTONULL included,
    // leaves no monitor and null is returned.
    if (!best && flags == MONITOR_DEFAULTTOPRIMARY)
        best = state.primarySource();
    if (!best && flags == MONITOR_DEFAULTTONEAREST) {
        // A point becomes a one-pixel rectangle for distance(); the first source at the smallest
        // distance wins.
        const RECT probe = point ? RECT{rect.left, rect.top, rect.left + 1, rect.top + 1} : rect;
        int64_t nearest = std::numeric_limits<int64_t>::max();
        for (const size_t s : sources) {
            const int64_t d = distance(desktopRect(state.sources[s].current), probe);
            if (d < nearest) {
                best = s;
                nearest = d;
            }
        }
    }
    return best ? monitorHandle(*best) : nullptr;
}

RECT workArea(const sim::DisplayState& state, size_t source)
{
    const sim::Rect work = state.workArea(source);
    return RECT{work.left, work.top, work.right, work.bottom};
}

// Fills the common part; the caller writes the device name of the extended record.
std::optional<std::wstring> fillInfo(HMONITOR monitor, LPMONITORINFO info)
{
    const sim::DisplayState state = displays().state();
    const std::optional<size_t> source = sourceOfHandle(state, monitor);
    // A handle sourceOfHandle cannot map fails with ERROR_INVALID_MONITOR_HANDLE and leaves info
    // unwritten.
    if (!source) {
        SetLastError(ERROR_INVALID_MONITOR_HANDLE);
        return std::nullopt;
    }
    info->rcMonitor = desktopRect(state.sources[*source].current);
    info->rcWork = workArea(state, *source);
    // Both sides are optionals, so the flag is set only when a primary exists and is this source.
    info->dwFlags = state.primarySource() == source ? MONITORINFOF_PRIMARY : 0;
    return state.sources[*source].gdiName;
}

} // namespace

BOOL WINAPI EnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC callback, LPARAM data)
{
    if (!callback) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const sim::DisplayState state = displays().state();
    // A display's device context sees its own monitor only, in its own coordinates.
    std::optional<size_t> dcSource;
    POINT origin{0, 0};
    // A device context with an empty gdiName is not a display's, so every monitor is enumerated in
    // desktop coordinates as without a DC.
    if (dc) {
        const std::optional<DeviceContext> context = deviceContext(dc);
        if (!context) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (!context->gdiName.empty()) {
            dcSource = state.findSource(context->gdiName);
            // A display DC whose source is unknown or detached yields no callbacks yet still
            // succeeds.
            if (!dcSource || !state.sources[*dcSource].current.attached)
                return TRUE;
            origin = POINT{state.sources[*dcSource].current.x, state.sources[*dcSource].current.y};
        }
    }
    for (const size_t s : desktopSources(state)) {
        if (dcSource && s != *dcSource)
            continue;
        RECT rect = desktopRect(state.sources[s].current);
        // Moves into the DC's coordinates: a source at desktop x = 1920 gets rect {0, 0, width,
        // height}; without a display DC the origin is 0.
        rect = RECT{rect.left - origin.x, rect.top - origin.y, rect.right - origin.x, rect.bottom - origin.y};
        if (clip) {
            // The clip is in the same coordinates as rect; a monitor it misses gets no callback.
            rect = intersection(rect, *clip);
            if (area(rect) == 0)
                continue;
        }
        // A callback returning FALSE ends the enumeration, but the function still reports success.
        if (!callback(monitorHandle(s), dc, &rect, data))
            break;
    }
    return TRUE;
}

BOOL WINAPI GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info)
{
    // The size field alone tells whether the caller passed the plain or the extended record; any
    // other size is rejected before anything is written.
    if (!info || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXW))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::optional<std::wstring> device = fillInfo(monitor, info);
    if (!device)
        return FALSE;
    if (info->cbSize == sizeof(MONITORINFOEXW)) {
        auto* extended = static_cast<MONITORINFOEXW*>(info);
        copyText(extended->szDevice, std::size(extended->szDevice), *device);
    }
    return TRUE;
}

BOOL WINAPI GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info)
{
    if (!info || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXA))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::optional<std::wstring> device = fillInfo(monitor, info);
    if (!device)
        return FALSE;
    if (info->cbSize == sizeof(MONITORINFOEXA)) {
        auto* extended = static_cast<MONITORINFOEXA*>(info);
        copyText(extended->szDevice, std::size(extended->szDevice), *device);
    }
    return TRUE;
}

HMONITOR WINAPI MonitorFromPoint(POINT point, DWORD flags)
{
    return monitorFor(RECT{point.x, point.y, point.x, point.y}, flags);
}

HMONITOR WINAPI MonitorFromRect(LPCRECT rect, DWORD flags)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return monitorFor(*rect, flags);
}

HMONITOR WINAPI MonitorFromWindow(HWND window, DWORD flags)
{
    RECT rect;
    // A minimised window counts where it will be restored to.
    const auto described = sim::Machine::current().component<sim::Desktop>().window(
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)));
    // A window the simulated desktop describes is found by its handle's value, and a minimised one
    // is placed by normalRect; any other window falls back to GetWindowRect.
    if (described) {
        const sim::Rect& place =
            described->showState == sim::ShowState::Minimized ? described->normalRect : described->rect;
        rect = RECT{place.left, place.top, place.right, place.bottom};
    } else if (!GetWindowRect(window, &rect)) {
        return nullptr; // GetWindowRect has set the error
    }
    return monitorFor(rect, flags);
}
