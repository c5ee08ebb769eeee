#pragma once
// The snapping engine's knowledge of the desktop: each monitor's zones, the windows it snapped
// and where they came from, the undo stack of placements, which displays each screen shows, and
// the send-to panel. It snaps, undoes, re-snaps after layout and monitor changes and answers
// the title-bar button's request.
//
// Threads: the dispatcher's alone, except listWindows (any thread).
#include "DPMenuBar.h"
#include "PartitionMgr.h"
#include "SendToPanel.h"
#include "SnapRecords.h"
#include "WindowPlacer.h"

#include <windows.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace VMK {

class IDesktopPartition;
class IDisplay;
class IProduct;
class IVMKService;

class WindowsMgr {
public:
    // Monitor number -> identities of the displays its screen shows.
    using ScreenIdentities = std::map<int, std::vector<std::wstring>>;
    // The DWM's answers, looked up where Windows has them.
    using DwmGetWindowAttributeFunction = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
    using DwmIsCompositionEnabledFunction = HRESULT(WINAPI*)(BOOL*);

    // None is owned; `product` receives "SnapToGrid".
    WindowsMgr(IProduct* product, IDisplay* displays, IDesktopPartition* partition, IVMKService* service,
               std::unique_ptr<SendToPanel> panel);
    virtual ~WindowsMgr();
    WindowsMgr(const WindowsMgr&) = delete;
    WindowsMgr& operator=(const WindowsMgr&) = delete;

    // Makes the title-bar button's window; builds the monitor map, every screen's zones and the
    // screen identities; refreshes the panel.
    void setUp();

    void applyLayout(int monitor, int layout);
    // Re-places the snapped windows of the monitor (0: all) whose layout is unchanged.
    void resnap(int monitor);
    // A minimised window, or one Windows does not let come forward, is restored by the service.
    void bringToFront(HWND window);
    // Snaps the window into the zone parameter's rectangle (maximised there with `maximise`).
    void snap(HWND window, INT_PTR zoneParameter, bool maximise);
    // Places the window on fractions of a monitor without a zone.
    void placeOnFractions(HWND window, const DPDropRect& rect);
    // Carves the fractions out of the monitor's layout as a zone of their own and snaps the
    // window into it.
    void snapToDrop(HWND window, const DPDropRect& rect);
    // The title-bar button's request: shows the panel beside the cursor, or hides it.
    void titleBarRequest(HWND window, INT_PTR data);
    void undo();
    // Sleeps, remaps the snapped windows onto the screens now showing their displays, rebuilds
    // the zones and re-snaps.
    void monitorsChanged();
    // Forgets the record of a dropped window unless it is where its snap left it.
    void forgetIfMovedAway(HWND window);
    // Gives a snapped window its pre-snap size at the start of a drag; the dragged zone follows.
    void restorePreSnapSize(HWND window);
    // Visible top-level windows with a title that the partition offers -> their titles.
    virtual void listWindows(std::map<HWND, std::wstring>& windows);

    bool snapping() const noexcept { return m_snapping; }
    void setSnapping(bool on) { m_snapping = on; }
    SendToPanel& panel() { return *m_panel; }
    DPMenuBar& menuBar() { return m_menuBar; }
    SnapState& snapState() { return m_state; }
    PartitionMgr& zones() { return m_zones; }
    const ScreenIdentities& screenIdentities() const { return m_identities; }
    std::optional<INT_PTR> draggedZone() const { return m_draggedZone; }
    // For the panel's thumbnails and frames; null before Windows Vista.
    DwmGetWindowAttributeFunction dwmGetWindowAttribute() const { return m_dwmGetWindowAttribute; }
    DwmIsCompositionEnabledFunction dwmIsCompositionEnabled() const { return m_dwmIsCompositionEnabled; }

private:
    void fireSnapped(HWND window);
    // Snaps into the zone of the parameter; false when it has none.
    bool placeInZone(HWND window, INT_PTR zoneParameter, bool maximise);
    ScreenIdentities readScreenIdentities();
    void computeEveryScreen();
    void remapSnapped(const ScreenIdentities& now);

    IProduct* m_product;
    IDisplay* m_displays;
    IDesktopPartition* m_partition;
    IVMKService* m_service;
    PartitionMgr m_zones;
    SnapState m_state;
    WindowPlacer m_placer;
    std::unique_ptr<SendToPanel> m_panel;
    DPMenuBar m_menuBar; // the title-bar button
    bool m_snapping = true;
    ScreenIdentities m_identities;
    std::optional<INT_PTR> m_draggedZone;
    DwmGetWindowAttributeFunction m_dwmGetWindowAttribute = nullptr;
    DwmIsCompositionEnabledFunction m_dwmIsCompositionEnabled = nullptr;
};

} // namespace VMK
