#include "SendToPanel.h"

#include "IDPCustimization.h"
#include "IDesktopPartition.h"
#include "MonitorGeometry.h"
#include "PartitionMessage.h"
#include "PartitionMessageQueue.h"
#include "ZoneGeometry.h"

#include <DisplayInfo.h>
#include <FrameworkTrace.h>
#include <IDisplay.h>

#include <list>

namespace VMK {
namespace {

constexpr int kDefaultInset = 8;
constexpr int kDefaultAlpha = 192;
constexpr LONG kBelowWorkAreaTop = 8;

} // namespace

std::unique_ptr<SendToPanel> makeSendToPanel(IDisplay* displays, IDesktopPartition* partition)
{
    return std::make_unique<SendToPanel>(displays, partition);
}

SendToPanel::SendToPanel(IDisplay* displays, IDesktopPartition* partition)
    : m_displays(displays), m_partition(partition), m_custom(dynamic_cast<IDPCustimization*>(partition))
{
    registerPanel(this);
    relayout();
}

unsigned SendToPanel::flags() const
{
    return m_partition != nullptr ? m_partition->getFeatureFlags(0) : 0;
}

unsigned SendToPanel::screenFlags(int screen, int layout) const
{
    return m_partition != nullptr ? m_partition->getFeatureFlags2(screen, layout) : 0;
}

int SendToPanel::panelAlpha() const
{
    return m_custom != nullptr ? m_custom->getPanelAlpha() : kDefaultAlpha;
}

SIZE SendToPanel::size()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_size;
}

RECT SendToPanel::panelRect()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return RECT{m_position.x, m_position.y, m_position.x + m_size.cx, m_position.y + m_size.cy};
}

std::map<int, DPSlot> SendToPanel::slots()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_slots;
}

PanelMiniatures SendToPanel::miniatureZones()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    PanelMiniatures zones;
    for (const auto& [screen, miniature] : m_miniatures)
        zones[screen] = miniature.zones;
    return zones;
}

std::vector<PanelScreen> SendToPanel::readScreens()
{
    std::vector<PanelScreen> screens;
    std::list<DisplayInfo> records;
    if (m_displays == nullptr || m_partition == nullptr || !m_displays->getScreenInfos(records))
        return screens;
    for (const DisplayInfo& record : records) {
        PartitionMonitor monitor{};
        if (!readMonitor(record, monitor))
            continue;
        PanelScreen screen;
        screen.index = m_displays->getScreenIndex(static_cast<DWORD>(record.displayId));
        screen.desktop = monitor.monitor;
        screen.workArea = monitor.workArea;
        screen.layout = m_partition->getLayout(screen.index);
        screen.manufacturer = record.manufacturer;
        screens.push_back(screen);
    }
    return screens;
}

void SendToPanel::arrange()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_screens = readScreens();
    PanelArrangement arrangement;
    if (m_custom != nullptr) {
        PanelCells cells;
        cells.margin = m_custom->getCellMargin();
        cells.border = m_custom->getCellBorder();
        cells.gap = m_custom->getCellGap();
        cells.slotWidth = cells.border + 268;
        cells.slotHeight = cells.border + 156;
        int width = 0;
        int height = 0;
        if (m_custom->getPanelSize(width, height)) {
            cells.slotWidth = width;
            cells.slotHeight = height;
        }
        arrangement = arrangeInProportion(m_screens, cells, flags(), m_size);
    } else {
        arrangement = arrangeInRow(m_screens, flags());
        m_screenCount = static_cast<int>(m_screens.size());
    }
    m_size = SIZE{arrangement.width, arrangement.height};
    m_slots = std::move(arrangement.slots);
    m_frames = std::move(arrangement.frames);
    m_workAreas = std::move(arrangement.workAreas);
}

void SendToPanel::relayout()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    arrange();
    m_miniatures.clear();
    for (const auto& slot : m_slots)
        buildMiniature(slot.first);
}

void SendToPanel::buildMiniature(int screen)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const auto slot = m_slots.find(screen);
    if (slot == m_slots.end() || m_partition == nullptr)
        return;
    const int inset = miniatureInset();
    const RECT& rect = slot->second.rect;
    const SIZE content{rectWidth(rect) - 2 * inset, rectHeight(rect) - 2 * inset};
    ZoneList fractions;
    m_partition->getZones(screen, fractions);
    DPMiniature miniature;
    miniature.zones = VMK::miniatureZones(fractions, content, inset);
    // Its picture waits for the panel's first drawing: a program that is never dragged in
    // holds none.
    m_miniatures[screen] = std::move(miniature);
}

int SendToPanel::miniatureInset() const
{
    return m_custom != nullptr ? m_custom->getCellMargin() + m_custom->getCellBorder() : kDefaultInset;
}

void SendToPanel::updateMonitor(int screen)
{
    if (m_partition == nullptr)
        return;
    const int layout = m_partition->getLayout(screen);
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const auto slot = m_slots.find(screen);
    if (slot != m_slots.end()) {
        const int before = slot->second.layout;
        slot->second.layout = layout;
        if (before == layout && !m_partition->isCustomLayout(layout))
            return;
    } else if (panelFiltersScreens(flags()) && m_custom != nullptr) {
        const std::optional<RECT> rect = proportionalSlot(m_screens, screen, m_size, m_custom->getCellGap());
        if (!rect)
            return;
        m_slots[screen] = DPSlot{layout, *rect};
    }
    buildMiniature(screen);
}

void SendToPanel::setCurrentWindow(HWND window)
{
    if (window == m_window)
        return;
    m_window = window;
    if (window == nullptr)
        hide();
    GetCursorPos(&m_lastCursor);
    arrange();
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_targeting.forgetHover();
}

void SendToPanel::showForDrag(HWND window, POINT point, int direction)
{
    setCurrentWindow(window);
    const bool onTop = (flags() & panel_flags::kOnTop) != 0;
    if (!onTop || !placeOnTop(point)) {
        const RECT work = workAreaAt(point);
        placeTopmost(placePanel(point, direction, size(), work.right >= work.left ? &work : nullptr));
    }
    if (onTop)
        positionThumbnail();
    show();
}

RECT SendToPanel::workAreaAt(POINT point) const
{
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    const HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONULL);
    if (monitor != nullptr && GetMonitorInfoW(monitor, &info))
        return info.rcWork;
    return RECT{0, 0, -1, -1};
}

void SendToPanel::placeAt(POINT point)
{
    placeTopmost(point);
}

void SendToPanel::placeOnMonitorAt(POINT cursor)
{
    placeOnTop(cursor);
}

bool SendToPanel::placeOnTop(POINT cursor)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    for (const RECT& work : m_workAreas) {
        if (!pointInRect(work, cursor))
            continue;
        const POINT at{work.left + rectWidth(work) / 2 - m_size.cx / 2, work.top + kBelowWorkAreaTop};
        if (at.x == m_position.x && at.y == m_position.y && !m_visible)
            traceInfo(L"place ui on top: x = %d, y=%d\n", at.x, at.y);
        else
            placeTopmost(at);
        refresh();
        return true;
    }
    return false;
}

void SendToPanel::follow(POINT cursor)
{
    const unsigned f = flags();
    if (f & panel_flags::kOnTop) {
        if (placeOnTop(cursor))
            positionThumbnail();
    } else if (f & panel_flags::kDetaching) {
        if (m_visible && beyondPanelReach(panelRect(), cursor))
            setCurrentWindow(nullptr);
    } else if ((f & panel_flags::kTrailing) && m_window != nullptr && IsWindowVisible(m_window)) {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (const std::optional<POINT> at = trailCursor(panelRect(), cursor, m_lastCursor)) {
            const RECT work = workAreaAt(cursor);
            placeTopmost(work.right >= work.left ? keepInside(*at, m_size, work) : *at);
        }
    }
    hover(cursor);
}

void SendToPanel::hover(POINT cursor)
{
    const unsigned f = flags();
    if ((f & panel_flags::kDetaching) && m_window == nullptr)
        return;
    bool redrawNeeded = false;
    std::vector<PanelPost> posts;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        const PanelMiniatures zones = miniatureZones();
        const PanelMaps maps{m_slots, zones, m_frames};
        const POINT point{cursor.x - m_position.x, cursor.y - m_position.y};
        posts = m_targeting.hover(point, maps, f, [this](int screen, int layout) { return screenFlags(screen, layout); },
                                  redrawNeeded);
    }
    if (redrawNeeded)
        refresh();
    const HWND window = m_window;
    for (const PanelPost& post : posts) {
        const INT_PTR value = post.withWindow ? reinterpret_cast<INT_PTR>(window) : 0;
        const HWND target = post.withWindow ? window : nullptr;
        if (post.message == kPreviewDropMessage)
            queuePartitionMessage(post.message, value, reinterpret_cast<INT_PTR>(new DPDropRect(post.rect)), target);
        else
            queuePartitionMessage(post.message, value, post.data, target);
    }
}

SendToPanel::DropTarget SendToPanel::dropTarget(POINT cursor)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    DropTarget target;
    const RECT& span = m_targeting.spanTarget();
    const RECT& edge = m_targeting.edgeTarget();
    if (span.right >= span.left && dropFractions(m_slots, m_targeting.targetScreen(), span, target.fractions)) {
        target.kind = DropKind::Span;
        return target;
    }
    if (edge.right >= edge.left && dropFractions(m_slots, m_targeting.targetScreen(), edge, target.fractions)) {
        target.kind = DropKind::Edge;
        return target;
    }
    const PanelMiniatures zones = miniatureZones();
    const PanelMaps maps{m_slots, zones, m_frames};
    const POINT point{cursor.x - m_position.x, cursor.y - m_position.y};
    const auto dropped =
        m_targeting.drop(point, maps, [this](int screen, int layout) { return screenFlags(screen, layout); });
    if (dropped) {
        target.kind = DropKind::Zone;
        target.monitor = dropped->screen;
        target.zone = dropped->hit;
        target.region = dropped->region;
    }
    return target;
}

void SendToPanel::resetTargets()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_targeting.resetTargets();
}

} // namespace VMK
