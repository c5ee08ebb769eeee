/*
 * Fills a zone table per monitor from the monitor map and a layout id, and answers geometry
 * queries from both under m_lock. rebuildMonitors must run first, because computeZones takes fixed
 * and whole-area zones from the map's work areas. Custom and factory fractions are converted
 * against the system's current work area instead. computeZones chooses fixed, custom or factory
 * zones by the layout id and adds the whole-area zone last on each path that succeeds. Readers
 * copy records out under the lock.
 */
#include "PartitionMgr.h"

#include "DPEditModel.h"
#include "GridOverlays.h"
#include "IDesktopPartition.h"
#include "MonitorGeometry.h"
#include "PartitionMessage.h"

#include <DebugPrint.h>
#include <DisplayInfo.h>
#include <IDisplay.h>

namespace VMK {

namespace {

// Template layouts, whose zones the partition plug-in supplies from their id.
constexpr int kFirstTemplateLayout = 15;
constexpr int kLastTemplateLayout = 28;

bool isFixedLayout(int layout)
{
    return (layout >= 1 && layout <= 8) || layout == 11 || layout == 12;
}

} // namespace

PartitionMgr::PartitionMgr(IDisplay* displays, IDesktopPartition* partition)
    : PartitionMgr(displays, partition, isWindows7OrLater())
{
}

PartitionMgr::PartitionMgr(IDisplay* displays, IDesktopPartition* partition, bool windows7OrLater)
    : m_displays(displays), m_partition(partition), m_windows7OrLater(windows7OrLater)
{
}

PartitionMgr::~PartitionMgr()
{
    // The grid windows outlive the tables: their painting waits for this and then stops.
    GridOverlays::process().forget(*this);
    MapLock::Guard guard(m_lock);
    m_monitors.clear();
    for (ZoneTable& table : m_tables)
        table.clear();
}

int PartitionMgr::rebuildMonitors()
{
    {
        // Emptied first, so a reader during the rebuild finds no monitor rather than a stale one.
        MapLock::Guard guard(m_lock);
        m_monitors.clear();
    }
    std::list<DisplayInfo> screens;
    if (m_displays != nullptr)
        m_displays->getScreenInfos(screens);
    std::vector<PartitionMonitor> monitors;
    for (const DisplayInfo& screen : screens) {
        PartitionMonitor record{};
        // A rejected screen is left out of the map but still counted, so the count can exceed the
        // map's size.
        if (!readMonitor(screen, record))
            continue;
        record.number = m_displays->getScreenIndex(static_cast<DWORD>(screen.displayId));
        monitors.push_back(record);
    }
    const int count = static_cast<int>(screens.size());
    replaceMonitors(monitors, count);
    return count;
}

void PartitionMgr::replaceMonitors(const std::vector<PartitionMonitor>& monitors, int count)
{
    MapLock::Guard guard(m_lock);
    m_monitors.clear();
    for (const PartitionMonitor& record : monitors)
        m_monitors[record.number] = record;
    m_count = count;
}

std::vector<int> PartitionMgr::concerned(int monitor)
{
    // A nonzero monitor comes back as it is, unchecked; 0 gives 1 to the count, e.g. {1, 2, 3} for
    // three screens.
    if (monitor != 0)
        return {monitor};
    std::vector<int> all;
    MapLock::Guard guard(m_lock);
    for (int number = 1; number <= m_count; ++number)
        all.push_back(number);
    return all;
}

bool PartitionMgr::computeZones(int monitor, int layout, bool store)
{
    {
        MapLock::Guard guard(m_lock);
        if (monitor > m_count)
            return false;
    }
    if (store && m_partition != nullptr)
        m_partition->storeLayout(monitor, layout);
    if (layout == 0) {
        clearZones(monitor);
        addWholeZone(monitor);
        return true;
    }
    if (isFixedLayout(layout)) {
        // Gathered before locking, since concerned takes the lock itself; the clearing and
        // inserting that follow happen in one hold, so no reader sees a half-rebuilt table.
        const std::vector<int> numbers = concerned(monitor);
        MapLock::Guard guard(m_lock);
        clearZonesLocked(monitor);
        for (int number : numbers) {
            const auto found = m_monitors.find(number);
            if (found == m_monitors.end())
                continue;
            for (const ZoneRecord& record : fixedLayoutZones(number, layout, found->second.workArea, m_windows7OrLater))
                insertLocked(record);
        }
    } else if (m_partition != nullptr && m_partition->isCustomLayout(layout)) {
        ZoneList zones;
        if (!m_partition->getCustomZonesAt(monitor, zones, m_partition->customIndex(layout)))
            zones = ZoneList{{0.0f, 0.0f, 1.0f, 1.0f}};
        std::vector<RECT> rects;
        // Converted before clearing, so a failed conversion leaves the old zones in place.
        if (!fractionsToPixels(monitor, zones, rects))
            return false;
        clearZones(monitor);
        addRectZones(monitor, rects);
        // The editor starts from the layout as it is applied.
        DPEditModel::process().setCells(monitor, rects);
    } else if (m_partition != nullptr &&
               (layout == IDesktopPartition::kFactoryLayout ||
                (layout >= kFirstTemplateLayout && layout <= kLastTemplateLayout))) {
        clearZones(monitor);
        // The brand reads a template's id from a one-zone list.
        ZoneList zones;
        if (layout != IDesktopPartition::kFactoryLayout)
            zones.push_back({static_cast<float>(layout), 0.0f, 0.0f, 0.0f});
        // When the lookup fails, the table gets only the whole-area zone added below.
        if (m_partition->getFactoryZones(monitor, zones))
            addFractionZones(monitor, zones);
    } else {
        return false;
    }
    addWholeZone(monitor);
    return true;
}

void PartitionMgr::clearZones(int monitor)
{
    MapLock::Guard guard(m_lock);
    clearZonesLocked(monitor);
}

void PartitionMgr::clearZonesLocked(int monitor)
{
    if (monitor == 0) {
        for (ZoneTable& table : m_tables)
            table.clear();
    } else if (hasTable(monitor)) {
        m_tables[monitor].clear();
    }
}

void PartitionMgr::insertLocked(const ZoneRecord& record)
{
    // emplace leaves a record already under that id untouched; monitors outside 1 to 8 are
    // ignored.
    if (hasTable(record.monitor))
        m_tables[record.monitor].emplace(record.zoneId, record);
}

void PartitionMgr::addWholeZone(int monitor)
{
    const std::vector<int> numbers = concerned(monitor);
    MapLock::Guard guard(m_lock);
    for (int number : numbers) {
        const auto found = m_monitors.find(number);
        if (found != m_monitors.end())
            insertLocked(wholeAreaZone(number, found->second.workArea, m_windows7OrLater));
    }
}

bool PartitionMgr::addRectZones(int monitor, const std::vector<RECT>& rects)
{
    if (rects.size() > static_cast<size_t>(kMaxZones))
        DebugPrint(L"PartitionMgr: monitor %d has %u zones; the first %d are kept\n", monitor,
                   static_cast<unsigned>(rects.size()), kMaxZones);
    MapLock::Guard guard(m_lock);
    int number = 0;
    for (const RECT& rect : rects) {
        // The increment runs before the test, so zones 1 to 255 are kept: 300 rectangles give 255
        // zones.
        if (++number > kMaxZones)
            break;
        // An empty or inverted rectangle keeps its number: the panel numbers the same list.
        insertLocked(rectZone(monitor, number, rect));
    }
    return true;
}

bool PartitionMgr::addFractionZones(int monitor, const ZoneList& zones)
{
    std::vector<RECT> rects;
    // Short-circuits: nothing is added when the work area cannot be had.
    return fractionsToPixels(monitor, zones, rects) && addRectZones(monitor, rects);
}

bool PartitionMgr::fractionsToPixels(int monitor, const ZoneList& zones, std::vector<RECT>& rects)
{
    // Cleared first, so a caller whose call fails gets an empty list.
    rects.clear();
    RECT workArea{};
    if (!systemWorkArea(monitor, workArea))
        return false;
    for (const ZoneRect& zone : zones)
        rects.push_back(fractionToPixels(zone, workArea));
    return true;
}

bool PartitionMgr::systemWorkArea(int monitor, RECT& workArea)
{
    return WorkAreaByNumber(monitor, workArea);
}

int PartitionMgr::getZoneRect(INT_PTR parameter, RECT& rect)
{
    const int monitor = monitorOfZone(parameter);
    // The low 16 bits, monitor byte and zone byte together, are the table key: monitor 2, zone 3
    // and flags 0 make parameter 0x0203, looked up as 0x0203 in table 2.
    const int zoneId = static_cast<int>(parameter & 0xFFFF);
    const int flags = static_cast<int>((parameter >> 16) & 0xFF);
    MapLock::Guard guard(m_lock);
    if (!hasTable(monitor))
        return 0;
    const auto found = m_tables[monitor].find(zoneId);
    if (found == m_tables[monitor].end())
        return 0;
    // A nonzero flags byte narrows only the rectangle; the id returned is still the whole zone's.
    rect = flags != 0 ? halfOrQuarter(found->second.zone, flags) : found->second.zone;
    return found->second.zoneId;
}

int PartitionMgr::zoneAtPoint(POINT point, RECT& rect)
{
    MapLock::Guard guard(m_lock);
    // Monitors are tried in number order, and the first whose work area holds the point decides; a
    // point in no zone of it gives 0 without trying another monitor.
    for (const auto& [number, monitor] : m_monitors) {
        if (!pointInRect(monitor.workArea, point))
            continue;
        if (!hasTable(number))
            return 0;
        // Zones are tried in id order against their hit rectangles, not their zone rectangles.
        for (const auto& [zoneId, record] : m_tables[number]) {
            if (pointInRect(record.hit, point)) {
                rect = record.zone;
                return zoneId;
            }
        }
        return 0;
    }
    return 0;
}

bool PartitionMgr::monitorAtPoint(int x, int y, PartitionMonitor& monitor)
{
    MapLock::Guard guard(m_lock);
    for (const auto& entry : m_monitors) {
        // Tests the whole monitor rectangle, not the work area that zoneAtPoint uses.
        if (pointInRect(entry.second.monitor, POINT{x, y})) {
            monitor = entry.second;
            return true;
        }
    }
    return false;
}

void PartitionMgr::toWorkspace(RECT& rect)
{
    PartitionMonitor monitor{};
    // The centre picks the monitor: (100,100)-(300,200) is looked up at (200,150). When no monitor
    // holds it, the rectangle is left unchanged.
    if (!monitorAtPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, monitor))
        return;
    rect.left -= monitor.workOffsetX;
    rect.right -= monitor.workOffsetX;
    rect.top -= monitor.workOffsetY;
    rect.bottom -= monitor.workOffsetY;
}

bool PartitionMgr::getWorkArea(int monitor, RECT& workArea)
{
    PartitionMonitor record{};
    if (!getMonitor(monitor, record))
        return false;
    // The map's work area from the last rebuild, not the one systemWorkArea asks the system for.
    workArea = record.workArea;
    return true;
}

bool PartitionMgr::getMonitor(int monitor, PartitionMonitor& record)
{
    MapLock::Guard guard(m_lock);
    const auto found = m_monitors.find(monitor);
    if (found == m_monitors.end())
        return false;
    record = found->second;
    return true;
}

void PartitionMgr::copyMonitors(std::list<PartitionMonitor>& monitors)
{
    monitors.clear();
    MapLock::Guard guard(m_lock);
    for (const auto& entry : m_monitors)
        monitors.push_back(entry.second);
}

std::vector<ZoneRecord> PartitionMgr::zones(int monitor)
{
    std::vector<ZoneRecord> copy;
    MapLock::Guard guard(m_lock);
    if (hasTable(monitor)) {
        for (const auto& entry : m_tables[monitor])
            copy.push_back(entry.second);
    }
    return copy;
}

} // namespace VMK
