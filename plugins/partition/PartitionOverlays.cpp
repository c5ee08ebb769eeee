// The partition's overlays as the dispatcher drives them: the grid windows shown, hidden and
// handed to the editor, and the preview of where a dragged window will be snapped.
//
// The windows belong to the plug-in's window thread, which also ends the dispatcher (waiting
// for its thread). Calls that would make the dispatcher wait for the window thread (moving,
// showing, painting its windows) therefore run there as jobs, in the order queued; the
// dispatcher decides what they do and never waits for them.
#include "PartitionMgr.h"

#include "DPEditModel.h"
#include "DPEditToolbar.h"
#include "DPEditorWindow.h"
#include "EditorChrome.h"
#include "GridOverlays.h"
#include "IDesktopPartition.h"
#include "MonitorGeometry.h"
#include "PartitionJob.h"
#include "PartitionMessage.h"
#include "WindowFitting.h"

#include <DebugPrint.h>
#include <DisplayInfo.h>
#include <IDisplay.h>
#include <PartitionServices.h>

#include <functional>

namespace VMK {
namespace {

// How long the dispatcher waits for the window thread to make the overlays.
constexpr int kOverlaysWaitMs = 1000;
constexpr unsigned kCurrentScreenGrids = 0x100;
constexpr unsigned kCentredWindows = 0x800;
constexpr unsigned kBrandMonitorsOnly = 0x8000 | 0x10000;
constexpr UINT kPreviewFlags = SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_DEFERERASE;

void hide(HWND window)
{
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOZORDER);
}

void place(HWND window, HWND after, const RECT& rect, UINT flags)
{
    SetWindowPos(window, after, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, flags);
}

} // namespace

HWND PartitionMgr::ensureOverlays()
{
    return requestOverlays() ? GridOverlays::process().preview() : nullptr;
}

bool PartitionMgr::requestOverlays()
{
    GridOverlays& overlays = GridOverlays::process();
    if (overlays.preview() != nullptr)
        return true;
    if (m_partition == nullptr)
        return false;
    overlays.adopt(*this, m_partition);
    const HWND parent = DPPluginWindow;
    const auto create = [parent] {
        GridOverlays::process().create(parent);
        if (DPEditToolbar* toolbar = DPEditToolbar::current())
            toolbar->createWindow();
    };
    if (!callOnWindowThread(m_partition, create, kOverlaysWaitMs)) {
        // Without the window thread there are no overlays; every handler then does nothing.
        DebugPrint(L"PartitionMgr: the overlays cannot be made without the window thread\n");
        return false;
    }
    return true;
}

void PartitionMgr::onWindowThread(std::function<void()> call)
{
    if (!callOnWindowThread(m_partition, std::move(call)))
        DebugPrint(L"PartitionMgr: the overlays' window thread is gone\n");
}

bool PartitionMgr::showsGridsOn(int monitor)
{
    if ((m_partition->getFeatureFlags(0) & kBrandMonitorsOnly) != kBrandMonitorsOnly)
        return true;
    DisplayInfo record;
    if (m_displays == nullptr || !m_displays->getDisplayInfo(m_displays->getScreenId(monitor), record))
        return false;
    return record.manufacturer.find(L"KWZ") != std::wstring::npos ||
           record.manufacturer.find(L"TAVO") != std::wstring::npos;
}

void PartitionMgr::showGrids(int monitor, int show)
{
    GridOverlays& overlays = GridOverlays::process();
    overlays.exchangeGridsShown(show != 0 ? 1 : 0);
    // Each grid is looked up on the window thread: there the overlays exist even when a busy
    // thread made them only after the creation's wait ran out.
    if (!requestOverlays())
        return;
    POINT cursor{};
    GetCursorPos(&cursor);
    for (int number : concerned(monitor)) {
        RECT work{};
        if (!showsGridsOn(number) || !getWorkArea(number, work))
            continue;
        if (show == 0) {
            onWindowThread([number] {
                if (const HWND grid = GridOverlays::process().gridWindowOf(number))
                    hide(grid);
            });
            continue;
        }
        const bool underCursor = pointInRect(work, cursor);
        onWindowThread([number, work, underCursor] {
            const HWND grid = GridOverlays::process().gridWindowOf(number);
            if (grid == nullptr)
                return;
            place(grid, HWND_TOPMOST, work, SWP_SHOWWINDOW);
            UpdateWindow(grid);
            if (underCursor)
                SetForegroundWindow(grid);
        });
    }
    DPEditModel::process();
    const int toolbarScreen = monitor != 0 ? monitor : 1;
    onWindowThread([toolbarScreen] {
        if (DPEditToolbar* toolbar = DPEditToolbar::current())
            toolbar->moveToScreen(toolbarScreen);
    });
}

void PartitionMgr::hideGrids(int monitor, int show)
{
    GridOverlays& overlays = GridOverlays::process();
    if (overlays.editing()) {
        DPEditModel& model = DPEditModel::process();
        if (model.editing()) {
            model.revertAll();
            model.endEdit();
        }
    }
    overlays.exchangeEditing(0);
    showGrids(monitor, show);
}

void PartitionMgr::startEdit(int monitor, int show)
{
    GridOverlays& overlays = GridOverlays::process();
    if (m_partition == nullptr || overlays.exchangeEditing(1) == 1)
        return;
    if (monitor == 0 && (m_partition->getFeatureFlags(0) & kCurrentScreenGrids) && m_displays != nullptr)
        monitor = m_displays->getScreenIndex(m_displays->getCurrentScreen());
    DPEditModel& model = DPEditModel::process();
    const int set = m_partition->customIndex(m_partition->customLayoutId());
    for (int number : concerned(monitor)) {
        PartitionMonitor record{};
        if (!showsGridsOn(number) || !getMonitor(number, record))
            continue;
        ZoneList zones;
        std::vector<RECT> cells;
        m_partition->getCustomZonesAt(number, zones, set);
        if (fractionsToPixels(number, zones, cells))
            model.setCells(number, cells);
    }
    showGrids(monitor, show);
    model.setChrome(&EditorChrome::process());
    model.beginEdit();
    onWindowThread([] {
        DPEditToolbar* toolbar = DPEditToolbar::current();
        if (toolbar == nullptr)
            return;
        // Made without an owner; showing it finds the grid window of its screen.
        toolbar->clearOwner();
        toolbar->createWindow();
        toolbar->setup();
        toolbar->show(SW_SHOW);
    });
    if (const HWND first = overlays.firstGridWindow())
        PostMessageW(first, WM_COMMAND, DPEditorWindow::kShowInstructions, static_cast<LPARAM>(monitor));
}

void PartitionMgr::closeEditor()
{
    GridOverlays& overlays = GridOverlays::process();
    const HWND first = overlays.firstGridWindow();
    if (overlays.editing() && first != nullptr)
        PostMessageW(first, WM_COMMAND, DPEditorWindow::kExitWithoutSaving, 0);
}

void PartitionMgr::hidePreview()
{
    if (const HWND preview = GridOverlays::process().preview())
        onWindowThread([preview] { hide(preview); });
}

void PartitionMgr::fitToWindow(HWND window, int monitor, RECT& rect)
{
    RECT work{};
    if (!getWorkArea(monitor, work))
        return;
    if (m_partition->getFeatureFlags(monitor) & kCentredWindows) {
        CentreWindowIn(window, work, rect);
        return;
    }
    // Screen coordinates throughout: the preview is placed with SetWindowPos, not as a placement.
    fitToWindowLimits(*m_partition, window, rect, work);
    addInvisibleBorders(window, rect, work);
}

HWND PartitionMgr::previewWindow()
{
    // The first preview after the grids were shown hides what the preview showed before.
    if (GridOverlays::process().exchangeGridsShown(0) == 1)
        hidePreview();
    return ensureOverlays();
}

void PartitionMgr::previewZone(INT_PTR parameter, int show, HWND window)
{
    const HWND preview = previewWindow();
    if (preview == nullptr)
        return;
    if (show == 0 || (window != nullptr && !IsWindow(window))) {
        onWindowThread([preview] { hide(preview); });
        return;
    }
    const int monitor = monitorOfZone(parameter);
    if (m_partition->getLayout(monitor) == 0)
        parameter &= ~static_cast<INT_PTR>(0xFF); // the whole work area, narrowed by the flags
    RECT rect{};
    if (getZoneRect(parameter, rect) == 0)
        return;
    if (window != nullptr)
        fitToWindow(window, monitor, rect);
    onWindowThread([preview, rect] { place(preview, HWND_TOPMOST, rect, kPreviewFlags); });
}

void PartitionMgr::previewFractions(float fx, float fy, int monitor, float fw, float fh, HWND window)
{
    const HWND preview = previewWindow();
    if (preview == nullptr)
        return;
    RECT work{};
    if (!IsWindow(window)) {
        onWindowThread([preview] { hide(preview); });
        return;
    }
    if (!getWorkArea(monitor, work))
        return;
    RECT rect = fractionRect(work, fx, fy, fw, fh);
    fitToWindow(window, monitor, rect);
    onWindowThread([preview, window, rect] { place(preview, window, rect, kPreviewFlags); });
}

} // namespace VMK
