#include "GridOverlays.h"

#include "DPEditorWindow.h"
#include "IDesktopPartition.h"
#include "PartitionMessage.h"
#include "PartitionMessageQueue.h"
#include "PartitionMgr.h"
#include "PartitionWindowClass.h"

#include <DebugPrint.h>

#include <vector>

namespace VMK {
namespace {

constexpr COLORREF kSheetColour = RGB(128, 128, 150);
constexpr COLORREF kOutlineColour = RGB(128, 128, 128);
constexpr int kOutlineWidth = 4;

bool registerGridClass(WNDPROC procedure)
{
    // The class stays registered for the process; a second set of overlays reuses it.
    PartitionClassLook look;
    look.background = CreateSolidBrush(kSheetColour);
    look.ownsBackground = true;
    return registerPartitionClass(GetModuleHandleW(nullptr), GridOverlays::kClassName, procedure, look);
}

HWND createOverlay(HWND parent)
{
    const HWND window = CreateWindowExW(WS_EX_LAYERED, GridOverlays::kClassName, GridOverlays::kTitle, WS_POPUP, 0, 0,
                                        0, 0, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window != nullptr)
        SetLayeredWindowAttributes(window, 0, GridOverlays::kAlpha, LWA_ALPHA);
    return window;
}

bool isPressOrKey(UINT message)
{
    return message == WM_KEYDOWN || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN;
}

} // namespace

GridOverlays::GridOverlays() : m_editorProcedure(&DPEditorWindow::procedure) {}

GridOverlays& GridOverlays::process()
{
    static GridOverlays overlays;
    return overlays;
}

void GridOverlays::adopt(PartitionMgr& zones, IDesktopPartition* partition)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_zones = &zones;
    m_partition = partition;
}

void GridOverlays::forget(const PartitionMgr& zones)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_zones == &zones)
        m_zones = nullptr;
}

void GridOverlays::create(HWND parent)
{
    if (preview() != nullptr)
        return;
    if (!registerGridClass(classProcedure)) {
        DebugPrint(L"GridOverlays: the window class cannot be registered\n");
        return;
    }
    // The preview marks the set as made: without it no grid is made either, so that nothing is
    // left half-made and a later call tries the whole set again.
    const HWND preview = createOverlay(nullptr);
    if (preview == nullptr) {
        DebugPrint(L"GridOverlays: the preview window cannot be made: %lu\n", GetLastError());
        return;
    }
    std::map<HWND, int> grids;
    for (int monitor = 1; monitor <= kGridWindows; ++monitor) {
        const HWND grid = createOverlay(parent);
        if (grid == nullptr)
            continue;
        SetWindowLongPtrW(grid, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gridProcedure));
        grids[grid] = monitor;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_preview = preview;
        m_grids = grids;
    }
    // The editor's cursor stays: on a busy machine the editor may have begun while the window
    // thread was still making the overlays.
    if (!editing())
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

HWND GridOverlays::preview() const
{
    HWND preview = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        preview = m_preview;
    }
    // The windows end with the window thread; a later plug-in makes new ones.
    return preview != nullptr && IsWindow(preview) ? preview : nullptr;
}

HWND GridOverlays::gridWindowOf(int monitor) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [window, number] : m_grids)
        if (number == monitor)
            return window;
    return nullptr;
}

HWND GridOverlays::firstGridWindow() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_grids.empty() ? nullptr : m_grids.begin()->first;
}

int GridOverlays::screenOf(HWND window) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_grids.find(window);
    return found != m_grids.end() ? found->second : 0;
}

std::vector<HWND> GridOverlays::gridWindows() const
{
    std::vector<HWND> windows;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& entry : m_grids)
        windows.push_back(entry.first);
    return windows;
}

unsigned GridOverlays::featureFlags(int monitor) const
{
    IDesktopPartition* partition = nullptr;
    {
        // Asked outside the lock: the plug-in holds locks of its own.
        std::lock_guard<std::mutex> lock(m_mutex);
        partition = m_partition;
    }
    return partition != nullptr ? partition->getFeatureFlags(monitor) : 0;
}

LRESULT CALLBACK GridOverlays::classProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    GridOverlays& overlays = process();
    switch (message) {
    case WM_CREATE:
        if (overlays.takesTouch())
            RegisterTouchWindow(window, TWF_FINETOUCH);
        return 0;
    case WM_DESTROY:
        if (overlays.takesTouch())
            UnregisterTouchWindow(window);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    default:
        if (isPressOrKey(message)) {
            queuePartitionMessage(kPreviewZoneMessage, 0, 0, nullptr);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK GridOverlays::gridProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    GridOverlays& overlays = process();
    if (overlays.editing()) {
        const WNDPROC editor = overlays.m_editorProcedure.load();
        return editor != nullptr ? CallWindowProcW(editor, window, message, wParam, lParam)
                                 : DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_PAINT) {
        overlays.paintZones(window);
        return 0;
    }
    if (isPressOrKey(message)) {
        // Any click or key on a grid outside editing hides every grid.
        queuePartitionMessage(kGridOverlaysMessage, 0, 0, nullptr);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void GridOverlays::paintZones(HWND window)
{
    std::vector<ZoneRecord> zones;
    PartitionMonitor monitor{};
    bool known = false;
    {
        // Copies taken under the lock: the tables' owner waits here before it goes away.
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_grids.find(window);
        if (m_zones != nullptr && found != m_grids.end()) {
            known = m_zones->getMonitor(found->second, monitor);
            zones = m_zones->zones(found->second);
        }
    }
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    const HPEN pen = CreatePen(PS_SOLID, kOutlineWidth, kOutlineColour);
    const HGDIOBJ previous = SelectObject(dc, pen);
    if (known) {
        // Zone 0 as well: the work area's own outline. The interiors take the default white brush.
        const LONG x = monitor.workArea.left;
        const LONG y = monitor.workArea.top;
        for (const ZoneRecord& record : zones)
            Rectangle(dc, record.zone.left - x, record.zone.top - y, record.zone.right - x, record.zone.bottom - y);
    }
    SelectObject(dc, previous);
    DeleteObject(pen);
    EndPaint(window, &paint);
}

} // namespace VMK
