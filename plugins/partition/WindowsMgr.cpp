/*
 * Keeps the snap state for the desktop partition and drives the zones, the window placer and the
 * send-to panel from it. setUp computes every monitor's zones, then reads which displays each
 * screen shows, then refreshes the panel. A snap gets its zone rectangle from the zones, may first
 * turn a half or quarter of a zone into a zone of its own, and hands the window to the placer,
 * which records it in the snapped map and on the undo stack. On a display change, records are
 * moved to the new monitor numbers by display uid before the zones are rebuilt and the windows
 * placed again.
 */
#include "WindowsMgr.h"

#include "DPEditToolbar.h"
#include "DPSnapEventArgs.h"
#include "IDesktopPartition.h"
#include "PartitionMessage.h"
#include "ServiceWindowOps.h"
#include "WindowClassification.h"

#include <IDisplay.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <PartitionServices.h>

#include <algorithm>
#include <list>

namespace VMK {
namespace {

// The time Windows takes to settle a display change before the screens can be read again.
constexpr DWORD kMonitorsSettleMs = 500;
// The panel stays clear of the cursor: left of it by this much, below it by kBelowCursor.
constexpr LONG kLeftOfCursor = 12;
constexpr LONG kBelowCursor = 3;
// With this feature bit the panel covers the monitor under the cursor.
constexpr unsigned kPanelOnMonitor = 0x80;
// With this one a snap into a half or a quarter of a zone makes it a zone of its own.
constexpr unsigned kStepLayouts = 0x2;
// How long a window may take to tell its title before it counts as hung.
constexpr UINT kTitleTimeoutMs = 50;
// The title buffer holds this many characters plus the terminating null.
constexpr int kTitleLength = 499;

// EnumWindows callback: `list` is the address of a vector of handles, and returning TRUE lets the
// enumeration run through every top-level window.
BOOL CALLBACK collectWindow(HWND window, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// Only the major version is compared, so any 6.x release and later counts.
bool windowsVistaOrLater()
{
    OSVERSIONINFOEXW wanted{};
    wanted.dwOSVersionInfoSize = sizeof(wanted);
    wanted.dwMajorVersion = 6;
    const DWORDLONG condition = VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&wanted, VER_MAJORVERSION, condition) != FALSE;
}

} // namespace

// The placer holds references to m_zones and m_state.
WindowsMgr::WindowsMgr(IProduct* product, IDisplay* displays, IDesktopPartition* partition, IVMKService* service,
                       std::unique_ptr<SendToPanel> panel)
    : m_product(product), m_displays(displays), m_partition(partition), m_service(service),
      m_zones(displays, partition), m_placer(*partition, m_zones, service, m_state), m_panel(std::move(panel)),
      m_menuBar(partition)
{
    // A default panel is made when none is passed in.
    if (!m_panel)
        m_panel = makeSendToPanel(displays, partition);
    m_zones.setProduct(product);
    DPEditToolbar::create(partition);
    if (windowsVistaOrLater()) {
        // The library stays loaded for the process: the pointers lead into it.
        if (HMODULE dwm = LoadLibraryW(L"dwmapi.dll")) {
            // A missing export leaves the matching pointer null.
            m_dwmGetWindowAttribute = reinterpret_cast<DwmGetWindowAttributeFunction>(
                reinterpret_cast<void*>(GetProcAddress(dwm, "DwmGetWindowAttribute")));
            m_dwmIsCompositionEnabled = reinterpret_cast<DwmIsCompositionEnabledFunction>(
                reinterpret_cast<void*>(GetProcAddress(dwm, "DwmIsCompositionEnabled")));
        }
    }
}

WindowsMgr::~WindowsMgr() = default;

// Zones are computed before the screen identities are read and the panel refreshed, so the panel
// shows the current zones.
void WindowsMgr::setUp()
{
    m_menuBar.create();
    computeEveryScreen();
    m_identities = readScreenIdentities();
    m_panel->refresh();
}

// Monitors are numbered from 1 to the count rebuildMonitors returns, each given its own current
// layout.
void WindowsMgr::computeEveryScreen()
{
    const int count = m_zones.rebuildMonitors();
    for (int monitor = 1; monitor <= count; ++monitor)
        m_zones.computeZones(monitor, m_partition->getLayout(monitor), false);
}

// The panel is updated only when computeZones reports a change.
void WindowsMgr::applyLayout(int monitor, int layout)
{
    if (m_zones.computeZones(monitor, layout, false))
        m_panel->updateMonitor(monitor);
}

// Monitor 0 stands for every monitor.
void WindowsMgr::resnap(int monitor)
{
    // Placing may rewrite the map's records, so the windows are listed first.
    std::vector<SnappedWindow> records;
    for (const auto& [window, record] : m_state.snapped)
        if (monitor == 0 || monitorOfZone(record.zoneParameter) == monitor)
            records.push_back(record);
    for (const SnappedWindow& record : records) {
        RECT zone{};
        // A record is skipped when its monitor's layout has changed since the snap or its zone no
        // longer has a rectangle.
        if (m_partition->getLayout(monitorOfZone(record.zoneParameter)) != record.layout ||
            m_zones.getZoneRect(record.zoneParameter, zone) == 0)
            continue;
        // A maximised or minimised window is placed with `maximise`, so a minimised one stays
        // minimised and comes back maximised.
        const bool maximise = IsZoomed(record.window) || IsIconic(record.window);
        m_placer.placeWindow(record.window, record.zoneParameter, zone, maximise);
    }
}

// The service restores the window when it is minimised or cannot be brought to the foreground.
void WindowsMgr::bringToFront(HWND window)
{
    if (!IsIconic(window) && SetForegroundWindow(window))
        return;
    restoreWindowViaService(m_service, window);
}

// The snapped event fires whether or not the placement succeeded.
void WindowsMgr::snap(HWND window, INT_PTR zoneParameter, bool maximise)
{
    m_zones.hidePreview();
    placeInZone(window, zoneParameter, maximise);
    m_panel->hide();
    fireSnapped(window);
}

// False only when the zone has no rectangle; a failed placement still returns true.
bool WindowsMgr::placeInZone(HWND window, INT_PTR zoneParameter, bool maximise)
{
    RECT zone{};
    if (m_zones.getZoneRect(zoneParameter, zone) == 0)
        return false;
    const int monitor = monitorOfZone(zoneParameter);
    // Bits 16 to 23 of the zone parameter hold the half or quarter flags and the low 8 bits the
    // zone number: 0x00020003 gives flags 2 and zone 3.
    const int flags = static_cast<int>((zoneParameter >> 16) & 0xFF);
    if (flags != 0 && (m_partition->getFeatureFlags(0) & kStepLayouts)) {
        const int zoneNumber = static_cast<int>(zoneParameter & 0xFF);
        // The layout is stepped first, and the zone split into a custom layout only when stepping
        // gives a negative result; when both fail the window goes into the whole original zone.
        INT_PTR ownZone = m_zones.stepLayout(monitor, zoneNumber, flags);
        if (ownZone < 0)
            ownZone = m_zones.splitZoneToCustom(monitor, zoneNumber, flags);
        if (ownZone >= 0) {
            zoneParameter = ownZone;
            // The new zone's own rectangle, so that the window and its record agree; a pixel
            // may have moved in the custom layout's fraction round trip.
            m_zones.getZoneRect(zoneParameter, zone);
        }
        m_panel->updateMonitor(monitor);
    }
    m_placer.placeWindow(window, zoneParameter, zone, maximise);
    return true;
}

void WindowsMgr::snapToDrop(HWND window, const DPDropRect& rect)
{
    // A negative result means no zone could be carved; the panel is still updated and hidden.
    const INT_PTR zoneParameter = m_zones.carveCustomZone(rect.left, rect.top, rect.monitor, rect.width, rect.height);
    m_panel->updateMonitor(rect.monitor);
    if (zoneParameter >= 0)
        placeInZone(window, zoneParameter, false);
    m_panel->hide();
}

void WindowsMgr::placeOnFractions(HWND window, const DPDropRect& rect)
{
    // No zone is involved, so nothing is remembered and no event fires.
    m_placer.placeOnFractions(window, rect.monitor, rect.left, rect.top, rect.width, rect.height);
}

void WindowsMgr::fireSnapped(HWND window)
{
    DPSnapEventArgs args(window);
    if (m_product != nullptr)
        m_product->fireDataEvent(kPartitionPluginId, &args);
}

// Data 1 shows the panel, placing it first while a snap is under way; any other value hides the
// panel and the zone preview.
void WindowsMgr::titleBarRequest(HWND window, INT_PTR data)
{
    if (data == 1 && m_snapping) {
        if (window != m_panel->currentWindow())
            m_panel->ensureWindows();
        POINT cursor{};
        GetCursorPos(&cursor);
        if (m_partition->getFeatureFlags(0) & kPanelOnMonitor) {
            m_panel->placeOnMonitorAt(cursor);
        } else {
            const SIZE size = m_panel->size();
            // With the cursor at (800, 400) and a 300 by 200 panel, the panel goes to (488, 403).
            POINT at{cursor.x - size.cx - kLeftOfCursor, cursor.y + kBelowCursor};
            RECT rect{};
            if (isPictureInPictureWindow(window) && GetWindowRect(window, &rect))
                at.y = rect.top < size.cy ? cursor.y - size.cy / 2 : cursor.y - size.cy - kBelowCursor;
            m_panel->placeAt(at);
        }
        m_panel->setCurrentWindow(window);
    }
    if (data == 1) {
        m_panel->show();
    } else {
        m_panel->hide();
        m_zones.hidePreview();
    }
}

void WindowsMgr::undo()
{
    const std::optional<DP_WINDOW_INFO> entry = m_state.undo.pop();
    // Entries for windows that no longer exist are dropped.
    if (!entry || !IsWindow(entry->window))
        return;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (GetWindowPlacement(entry->window, &placement)) {
        // The asynchronous flag keeps a window that does not answer from blocking this thread.
        placement.flags |= WPF_ASYNCWINDOWPLACEMENT;
        placement.rcNormalPosition = entry->rect;
        // Set directly when the service cannot apply the placement.
        if (!applyPlacement(m_service, entry->window, placement))
            SetWindowPlacement(entry->window, &placement);
    }
    // Forgetting the record keeps the window out of later resnaps.
    m_state.snapped.erase(entry->window);
}

WindowsMgr::ScreenIdentities WindowsMgr::readScreenIdentities()
{
    ScreenIdentities identities;
    std::list<DisplayInfo> screens;
    if (m_displays == nullptr || !m_displays->getScreenInfos(screens))
        return identities;
    for (const DisplayInfo& screen : screens) {
        // Maps each screen index to the uids of the displays it shows; a screen sharing its
        // adapter lists every display of that adapter.
        std::vector<std::wstring>& list = identities[m_displays->getScreenIndex(static_cast<DWORD>(screen.displayId))];
        std::vector<DWORD> shown;
        if (screen.sharesAdapter && !screen.adapterDisplays.empty())
            for (std::int32_t display : screen.adapterDisplays)
                shown.push_back(static_cast<DWORD>(display));
        else
            shown.push_back(static_cast<DWORD>(screen.displayId));
        for (DWORD display : shown) {
            DisplayInfo record;
            std::wstring uid;
            // The screen's own record is used as it is; other displays are queried and skipped
            // when unknown.
            if (display == static_cast<DWORD>(screen.displayId))
                record = screen;
            else if (!m_displays->getDisplayInfo(display, record))
                continue;
            m_displays->getUid(record, uid);
            list.push_back(uid);
        }
    }
    return identities;
}

// A record moves to the first new monitor showing any display its old monitor showed: old monitor
// 2 showed uid A, now monitor 1 shows A, so the zone parameter is rewritten for monitor 1. Records
// with no match, or whose old monitor is unknown, are erased.
void WindowsMgr::remapSnapped(const ScreenIdentities& now)
{
    for (auto it = m_state.snapped.begin(); it != m_state.snapped.end();) {
        const auto old = m_identities.find(monitorOfZone(it->second.zoneParameter));
        int moved = 0;
        if (old != m_identities.end()) {
            for (const auto& [monitor, shown] : now) {
                // A structured binding is captured by name: not every compiler lets a lambda use it.
                const auto& displays = shown;
                const bool showsOne = std::any_of(old->second.begin(), old->second.end(), [&](const std::wstring& uid) {
                    return std::find(displays.begin(), displays.end(), uid) != displays.end();
                });
                if (showsOne) {
                    moved = monitor;
                    break;
                }
            }
        }
        if (moved == 0) {
            it = m_state.snapped.erase(it);
            continue;
        }
        it->second.zoneParameter = withMonitor(it->second.zoneParameter, moved);
        ++it;
    }
}

void WindowsMgr::monitorsChanged()
{
    // Blocks the calling thread for half a second.
    Sleep(kMonitorsSettleMs);
    // The editor closes without saving and every grid window is hidden.
    m_zones.hideGrids(0, 0);
    const ScreenIdentities now = readScreenIdentities();
    // Remapping reads the old identities, so they are replaced only afterwards, and it runs before
    // the zones are rebuilt so that resnap finds each window under its new monitor number.
    remapSnapped(now);
    computeEveryScreen();
    resnap(0);
    m_identities = now;
    m_panel->relayout();
    m_panel->refresh();
}

void WindowsMgr::forgetIfMovedAway(HWND window)
{
    const auto record = m_state.snapped.find(window);
    if (record == m_state.snapped.end())
        return;
    // The rectangle the placement read back, not the zone's: the window is grown by its
    // invisible borders and kept within its size limits, so it never equals the zone.
    RECT now{};
    // A window that is gone or no longer has the placed rectangle loses its record.
    if (!GetWindowRect(window, &now) || !EqualRect(&now, &record->second.placed))
        m_state.snapped.erase(record);
}

void WindowsMgr::restorePreSnapSize(HWND window)
{
    const auto record = m_state.snapped.find(window);
    if (record == m_state.snapped.end()) {
        m_draggedZone.reset();
        return;
    }
    // The dragged window's zone is kept whether or not it is resized; the record itself stays.
    m_draggedZone = record->second.zoneParameter;
    const RECT& preSnap = record->second.preSnap;
    // Only the size goes back to the pre-snap one; the position is left as it is.
    SetWindowPos(window, nullptr, 0, 0, preSnap.right - preSnap.left, preSnap.bottom - preSnap.top,
                 SWP_NOMOVE | SWP_NOZORDER);
}

void WindowsMgr::listWindows(std::map<HWND, std::wstring>& windows)
{
    std::vector<HWND> candidates;
    EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&candidates));
    const HWND desktop = GetDesktopWindow();
    for (HWND window : candidates) {
        if (window == desktop || !(GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) || IsHungAppWindow(window))
            continue;
        char probe[2] = {};
        DWORD_PTR copied = 0;
        // A window that does not answer WM_GETTEXT within 50 ms is left out of the list.
        if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof(probe), reinterpret_cast<LPARAM>(probe), SMTO_BLOCK,
                                 kTitleTimeoutMs, &copied))
            continue;
        wchar_t title[kTitleLength + 1] = {};
        // Windows with an empty title are left out.
        if (GetWindowTextW(window, title, kTitleLength + 1) > 0 && m_partition->isPartitionableWindow(window))
            windows[window] = title;
    }
}

} // namespace VMK
