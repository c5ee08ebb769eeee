#pragma once
// Each monitor's zones in virtual-screen pixels: the monitor map (monitor and work area by
// monitor number) and a zone table per monitor 1 to 8, rebuilt for a layout id and read by the
// snapping engine, the grid overlays, the editor and the send-to panel.
//
// Threads: the tables are rebuilt on the dispatcher's thread and painted from the window thread;
// the map and the tables are guarded by one lock, and every reader takes copies.
#include "ZoneGeometry.h"
#include "ZoneList.h"

#include <MapLock.h>

#include <windows.h>

#include <list>
#include <map>
#include <vector>

namespace VMK {

class IDesktopPartition;
class IDisplay;

struct PartitionMonitor {
    int number;      // partition monitor number
    RECT monitor;    // the display mode's place on the virtual screen
    RECT workArea;
    int workOffsetX; // work area left minus monitor left
    int workOffsetY; // work area top minus monitor top
};

class PartitionMgr {
public:
    // Tables exist for monitor numbers 1 to 8 (index 0 is never filled).
    static constexpr int kZoneTables = 9;
    // Zone numbers are 8 bits in every zone id and zone parameter.
    static constexpr int kMaxZones = 255;

    PartitionMgr(IDisplay* displays, IDesktopPartition* partition);
    PartitionMgr(IDisplay* displays, IDesktopPartition* partition, bool windows7OrLater);
    virtual ~PartitionMgr();
    PartitionMgr(const PartitionMgr&) = delete;
    PartitionMgr& operator=(const PartitionMgr&) = delete;

    // The monitor map from the screens of the displays plug-in; the number of screens listed.
    int rebuildMonitors();
    // Replaces the monitor map and its count (rebuildMonitors' last step).
    void replaceMonitors(const std::vector<PartitionMonitor>& monitors, int count);
    // Rebuilds the zone tables for a layout (monitor 0: every monitor where the layout allows
    // it); `store` stores the layout first. False, tables untouched, for a monitor above the
    // count, a layout without zones (13, 14, negative, above 31) or a custom layout whose
    // fractions cannot be converted.
    bool computeZones(int monitor, int layout, bool store);
    // Monitor 0 empties every table.
    void clearZones(int monitor);
    // Zone 0 of the monitor (monitor 0: of every monitor).
    void addWholeZone(int monitor);
    // Zones numbered from 1 in list order, each hit on its top-left quarter; at most 255 (the
    // rest are left out and logged). True also for an empty list.
    bool addRectZones(int monitor, const std::vector<RECT>& rects);
    bool addFractionZones(int monitor, const ZoneList& zones);

    // The zone rectangle of a zone parameter, narrowed by its flags byte; the zone id, or 0
    // (rectangle untouched) when there is no such zone.
    int getZoneRect(INT_PTR parameter, RECT& rect);
    // The zone whose hit rectangle holds the point, on the monitor whose work area holds it.
    int zoneAtPoint(POINT point, RECT& rect);
    bool monitorAtPoint(int x, int y, PartitionMonitor& monitor);
    // From screen to workspace coordinates of the monitor that holds the rectangle's centre.
    void toWorkspace(RECT& rect);
    bool getWorkArea(int monitor, RECT& workArea);
    bool getMonitor(int monitor, PartitionMonitor& record);
    void copyMonitors(std::list<PartitionMonitor>& monitors);
    // A copy of the monitor's table in zone-id order; empty for a monitor without one.
    std::vector<ZoneRecord> zones(int monitor);

protected:
    // The work area the system gives for the monitor now (fraction conversions ask the system,
    // not the map); false when it cannot be had.
    virtual bool systemWorkArea(int monitor, RECT& workArea);

private:
    using ZoneTable = std::map<int, ZoneRecord>;

    static bool hasTable(int monitor) { return monitor >= 1 && monitor < kZoneTables; }
    // Inserts the record unless its id is there; under m_lock.
    void insertLocked(const ZoneRecord& record);
    void clearZonesLocked(int monitor);
    // The monitors `monitor` stands for: itself, or 1 to the count for 0.
    std::vector<int> concerned(int monitor);
    bool fractionsToPixels(int monitor, const ZoneList& zones, std::vector<RECT>& rects);

    IDisplay* m_displays;            // plug-in 3; not owned
    IDesktopPartition* m_partition;  // plug-in 1; not owned
    bool m_windows7OrLater;
    MapLock m_lock;                  // guards everything below
    int m_count = 0;                 // screens listed by the last rebuild
    ZoneTable m_tables[kZoneTables];
    std::map<int, PartitionMonitor> m_monitors;
};

} // namespace VMK
