#include "WindowPlacer.h"

#include "IDesktopPartition.h"
#include "LateBoundFunctions.h"
#include "PartitionDpi.h"
#include "PartitionMessage.h"
#include "PartitionMgr.h"
#include "ServiceWindowOps.h"
#include "WindowClassification.h"
#include "WindowFitting.h"

namespace VMK {
namespace {

// With this feature bit windows are never resized: they are moved, centred where smaller.
constexpr unsigned kMoveOnly = 0x800;

LONG widthOf(const RECT& rect)
{
    return rect.right - rect.left;
}

LONG heightOf(const RECT& rect)
{
    return rect.bottom - rect.top;
}

bool isResizable(HWND window)
{
    return (GetWindowLongW(window, GWL_STYLE) & WS_THICKFRAME) != 0;
}

bool readPlacement(HWND window, WINDOWPLACEMENT& placement)
{
    placement = {};
    placement.length = sizeof(placement);
    return GetWindowPlacement(window, &placement) != FALSE;
}

// A DPI-unaware program's window is scaled up by Windows on a monitor above 96 DPI, so it is
// given the size that becomes the target once scaled. Where GetDpiForWindow exists it answers
// 96 for such a window and nothing changes.
void unscaleForUnawareProgram(HWND window, RECT& target)
{
    const auto getDpiForWindow = LateBoundFunctions::get().getDpiForWindow;
    const UINT windowDpi = getDpiForWindow ? getDpiForWindow(window) : 0;
    if (windowDpi == 96)
        return;
    int awareness = -1;
    if (!SUCCEEDED(processDpiAwareness(window, awareness)) || awareness != 0)
        return;
    UINT dpi = dpiOfRect(target);
    if (windowDpi == 0 && dpi == 0)
        dpi = logPixelsOfWindow(window);
    if (dpi <= 96)
        return;
    target.right = target.left + static_cast<LONG>(widthOf(target) * 96 / static_cast<LONG>(dpi));
    target.bottom = target.top + static_cast<LONG>(heightOf(target) * 96 / static_cast<LONG>(dpi));
}

// Whether the window would move between monitors whose DPIs differ.
bool crossesDpiBoundary(HWND window, const RECT& target)
{
    const HMONITOR to = MonitorFromRect(&target, MONITOR_DEFAULTTONEAREST);
    const HMONITOR from = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    if (to == from)
        return false;
    const UINT toDpi = dpiOfMonitor(to);
    const UINT fromDpi = dpiOfMonitor(from);
    return toDpi && fromDpi && toDpi != fromDpi;
}

} // namespace

WindowPlacer::WindowPlacer(IDesktopPartition& partition, PartitionMgr& zones, IVMKService* service, SnapState& state)
    : m_partition(partition), m_zones(zones), m_service(service), m_state(state)
{
}

bool WindowPlacer::placeWindow(HWND window, INT_PTR zoneParameter, RECT target, bool maximise)
{
    window = topLevelWindowOf(window);
    WINDOWPLACEMENT before{};
    if (!readPlacement(window, before))
        return false;
    // A window snapped before keeps the rectangle it had before its first snap.
    RECT preSnap = before.rcNormalPosition;
    const auto snapped = m_state.snapped.find(window);
    if (snapped != m_state.snapped.end() && !IsRectEmpty(&snapped->second.preSnap))
        preSnap = snapped->second.preSnap;
    const int monitor = monitorOfZone(zoneParameter);
    const int layout = m_partition.getLayout(monitor);
    const bool moveOnly = (m_partition.getFeatureFlags(monitor) & kMoveOnly) != 0;
    if (moveOnly || !isResizable(window)) {
        if (!moveInto(window, target, {target.left, target.top}, moveOnly))
            return false;
        remember(window, preSnap, zoneParameter, layout, before.rcNormalPosition);
        return true;
    }
    return placeResizable(window, zoneParameter, target, maximise, before, preSnap, layout);
}

bool WindowPlacer::placeResizable(HWND window, INT_PTR zoneParameter, const RECT& plainTarget, bool maximise,
                                  const WINDOWPLACEMENT& before, const RECT& preSnap, int layout)
{
    // The limits and borders are measured against the work area in screen pixels, so the
    // target is turned into placement coordinates only once it is fitted.
    RECT workArea{};
    if (!m_zones.getWorkArea(monitorOfZone(zoneParameter), workArea))
        return false;
    RECT target = plainTarget;
    if (!fitToWindowLimits(m_partition, window, target, workArea))
        return false;
    addInvisibleBorders(window, target, workArea);
    toPlacementCoordinates(window, target);
    const bool minimised = IsIconic(window) != FALSE;
    if (EqualRect(&target, &before.rcNormalPosition) && !minimised)
        return false;
    unscaleForUnawareProgram(window, target);

    WINDOWPLACEMENT placement = before;
    placement.length = sizeof(placement);
    placement.rcNormalPosition = target;
    placement.showCmd = SW_RESTORE;
    bool endsMaximised = false;
    if (maximise) {
        placement.flags |= WPF_RESTORETOMAXIMIZED;
        placement.showCmd = minimised ? SW_SHOWMINIMIZED : SW_MAXIMIZE;
        endsMaximised = !minimised;
    }
    // On a monitor of another DPI the program rescales its window when it arrives there; the
    // placement follows once it has.
    if (!endsMaximised && crossesDpiBoundary(window, plainTarget)) {
        setWindowRect(m_service, window, plainTarget.left, plainTarget.top, widthOf(plainTarget), heightOf(plainTarget),
                      SWP_NOZORDER);
        Sleep(kDpiSettleMs);
    }
    const bool placed = applyPlacement(m_service, window, placement);
    // Once more: a program that rescaled on the first placement ends where it belongs on the
    // second. One that still does not end at the target gets the plain zone rectangle.
    bool result = applyPlacement(m_service, window, placement);
    WINDOWPLACEMENT after{};
    if (!readPlacement(window, after) || after.rcNormalPosition.right != target.right ||
        after.rcNormalPosition.bottom != target.bottom)
        result = setWindowRect(m_service, window, plainTarget.left, plainTarget.top, widthOf(plainTarget),
                               heightOf(plainTarget), SWP_NOZORDER);
    if (placed)
        remember(window, preSnap, zoneParameter, layout, before.rcNormalPosition);
    return result;
}

bool WindowPlacer::placeOnFractions(HWND window, int monitor, float x, float y, float width, float height)
{
    RECT workArea{};
    if (!m_zones.getWorkArea(monitor, workArea))
        return false;
    const LONG workWidth = widthOf(workArea);
    const LONG workHeight = heightOf(workArea);
    const LONG left = workArea.left + static_cast<LONG>(workWidth * x);
    const LONG top = workArea.top + static_cast<LONG>(workHeight * y);
    const bool moveOnly = (m_partition.getFeatureFlags(monitor) & kMoveOnly) != 0;
    if (moveOnly || !isResizable(window)) {
        const POINT origin = moveOnly ? POINT{workArea.left, workArea.top} : POINT{left, top};
        return moveInto(window, workArea, origin, moveOnly);
    }
    RECT target{left, top, left + static_cast<LONG>(workWidth * width), top + static_cast<LONG>(workHeight * height)};
    if (!fitToWindowLimits(m_partition, window, target, workArea))
        return false;
    toPlacementCoordinates(window, target);
    WINDOWPLACEMENT placement{};
    if (!readPlacement(window, placement))
        return false;
    placement.rcNormalPosition = target;
    placement.showCmd = SW_RESTORE;
    return applyPlacement(m_service, window, placement);
}

bool WindowPlacer::moveInto(HWND window, const RECT& area, POINT origin, bool centre)
{
    RECT current{};
    if (!GetWindowRect(window, &current))
        return false;
    if (centre && widthOf(current) < widthOf(area))
        origin.x += (widthOf(area) - widthOf(current)) / 2;
    if (centre && heightOf(current) < heightOf(area))
        origin.y += (heightOf(area) - heightOf(current)) / 2;
    return moveWindow(m_service, window, origin.x, origin.y);
}

void WindowPlacer::toPlacementCoordinates(HWND window, RECT& rect)
{
    // A tool window's placement is in screen coordinates; every other window's in workspace
    // coordinates, which leave out a taskbar on the left or top.
    if (!(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW))
        m_zones.toWorkspace(rect);
}

void WindowPlacer::remember(HWND window, const RECT& preSnap, INT_PTR zoneParameter, int layout, const RECT& before)
{
    SnappedWindow record{window, preSnap, zoneParameter, layout, 0, {}};
    GetWindowRect(window, &record.placed);
    m_state.snapped[window] = record;
    m_state.undo.push(DP_WINDOW_INFO(window, before, zoneParameter));
}

} // namespace VMK
