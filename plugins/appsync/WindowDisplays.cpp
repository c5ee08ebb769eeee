/*
 * Maps a window to the displays it lies on: monitors are found from the window's maximised state,
 * its corners and its overlap, and each monitor's device name is matched against the adapter names
 * of the displays IDisplay reports active. ids collects each display id once across all monitors.
 * GetAppWindowDisplays requires a stored record and a window of non-zero size, and on the desktop
 * with restoring on, restores every display instead.
 */
#include "WindowDisplays.h"

#include "IAppSyncAction.h"

#include <algorithm>
#include <vector>

namespace VMK {
namespace {

// An empty name matches no display: AddDisplaysOfMonitor returns at once for it.
std::wstring deviceOf(HMONITOR monitor)
{
    MONITORINFOEXW info{};
    info.cbSize = sizeof(info);
    if (!monitor || !GetMonitorInfoW(monitor, &info))
        return {};
    return info.szDevice;
}

// found carries the caller's vector; answering TRUE keeps the enumeration going.
BOOL CALLBACK collectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM found)
{
    reinterpret_cast<std::vector<HMONITOR>*>(found)->push_back(monitor);
    return TRUE;
}

} // namespace

void AddDisplaysOfMonitor(IDisplay* displays, const std::wstring& device, std::list<DWORD>& ids)
{
    std::list<DisplayInfo> active;
    if (!displays || device.empty() || !displays->getActiveDisplayInfos(active))
        return;
    for (const DisplayInfo& record : active) {
        const DWORD id = static_cast<DWORD>(record.displayId);
        // Several displays on one adapter are all added; the find drops ids added for an earlier
        // corner or monitor.
        if (record.adapterName == device && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
}

int GetWindowDisplays(IDisplay* displays, HWND window, std::list<DWORD>& ids)
{
    ids.clear();
    // A maximised window takes only the monitor Windows gives it, without the corner tests.
    if (IsZoomed(window)) {
        AddDisplaysOfMonitor(displays, deviceOf(MonitorFromWindow(window, MONITOR_DEFAULTTONULL)), ids);
        return static_cast<int>(ids.size());
    }
    RECT rect{};
    if (!GetWindowRect(window, &rect))
        return 0;
    // Right and bottom lie outside the window: its last pixels are one before them.
    const POINT corners[] = {{rect.left, rect.top},
                             {rect.right - 1, rect.top},
                             {rect.left, rect.bottom - 1},
                             {rect.right - 1, rect.bottom - 1}};
    std::vector<HMONITOR> reached;
    for (const POINT& corner : corners) {
        // A corner on no monitor, such as one off screen, is skipped.
        HMONITOR monitor = MonitorFromPoint(corner, MONITOR_DEFAULTTONULL);
        if (!monitor)
            continue;
        // Remembered so the overlap pass does not add these monitors again.
        reached.push_back(monitor);
        AddDisplaysOfMonitor(displays, deviceOf(monitor), ids);
    }
    // A window across three monitors has no corner on the middle one.
    std::vector<HMONITOR> overlapped;
    // An empty rectangle is skipped. A window across monitors A, B and C, left to right, has
    // corners only on A and C; B is found here.
    if (rect.right > rect.left && rect.bottom > rect.top)
        EnumDisplayMonitors(nullptr, &rect, collectMonitor, reinterpret_cast<LPARAM>(&overlapped));
    for (HMONITOR monitor : overlapped) {
        if (std::find(reached.begin(), reached.end(), monitor) == reached.end())
            AddDisplaysOfMonitor(displays, deviceOf(monitor), ids);
    }
    return static_cast<int>(ids.size());
}

bool GetAppWindowDisplays(IAppSync* appSync, IDisplay* displays, const AppID& id, std::list<DWORD>* out)
{
    if (!appSync)
        return false;
    // restoreAll runs only when the action exists, and false is answered either way.
    if (appSync->isRestoreEnabled() && appSync->isDesktopWindow(id)) {
        if (IAppSyncAction* action = appSync->getAction())
            action->restoreAll(0);
        return false;
    }
    AppTuningRecord record{};
    if (!appSync->lookupAppRecord(id, &record))
        return false;
    RECT rect{};
    // A window of zero width or height gets no displays.
    if (!GetWindowRect(id.window, &rect) || rect.right == rect.left || rect.bottom == rect.top)
        return false;
    if (out) {
        std::list<DWORD> covered;
        // Built in a local and moved in, so out is replaced whole.
        GetWindowDisplays(displays, id.window, covered);
        *out = std::move(covered);
    }
    return true;
}

} // namespace VMK
