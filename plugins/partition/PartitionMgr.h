#pragma once
// Each monitor's zones in virtual-screen pixels: the monitor map (monitor and work area by
// monitor number) and a zone table per monitor 1 to 8, rebuilt for a layout id and read by the
// snapping engine, the grid overlays, the editor and the send-to panel. It also shows the zones
// (the grid windows and the snap preview) and changes layouts for the engine and the editor.
//
// Threads: the tables are rebuilt on the dispatcher's thread and painted from the window thread;
// the map and the tables are guarded by one lock, and every reader takes copies. The overlay and
// layout operations run on the dispatcher's thread.
#include "ZoneGeometry.h"
#include "ZoneList.h"

#include <MapLock.h>
#include <SaveAnswer.h>

#include <windows.h>

#include <functional>
#include <list>
#include <map>
#include <vector>

namespace VMK {

class DPEditSnapshot;
class IDesktopPartition;
class IDisplay;
class IProduct;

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

    // Receives "dp_custom_saved" once the editor's layouts are stored; none, no event.
    void setProduct(IProduct* product) { m_product = product; }

    // The overlays (monitor 0: every monitor). The preview window, creating the overlays on the
    // plug-in's window thread first; null when they cannot be had within a second.
    HWND ensureOverlays();
    // Has the overlays made on the window thread unless they exist; false only without that
    // thread. A busy thread may make them after this returns, before any job posted later.
    bool requestOverlays();
    void showGrids(int monitor, int show);
    // Ends editing (its changes reverted), then shows or hides the grids.
    void hideGrids(int monitor, int show);
    void startEdit(int monitor, int show);
    // While editing: asks the editor to close without saving.
    void closeEditor();
    // The snap preview over a zone, fitted to the dragged window's frame; show 0 hides it.
    void previewZone(INT_PTR parameter, int show, HWND window);
    // The snap preview over fractions of the monitor, just behind the dragged window.
    void previewFractions(float fx, float fy, int monitor, float fw, float fh, HWND window);
    // Hides the preview window if there is one, without creating it.
    void hidePreview();

    // A finer fixed layout holding the half or quarter `code` names of the zone, applied and
    // stored; the zone parameter the window goes to, or -1 when no finer layout has it.
    INT_PTR stepLayout(int monitor, int zone, int code);
    // The half or quarter as a zone of a new custom layout, applied and stored; the parameter of
    // the new zone holding it (flags byte 0), or -1, nothing changed, for a zone or code that
    // names none.
    INT_PTR splitZoneToCustom(int monitor, int zone, int code);
    // The rectangle given in fractions of the work area carved out of the monitor's layout as a
    // new custom layout; the parameter of the zone holding its centre, or -1 without a work area.
    INT_PTR carveCustomZone(float fx, float fy, int monitor, float fw, float fh);
    // Stores, commits and applies each edited monitor's cells as its custom layout.
    void saveCustomLayouts(const DPEditSnapshot& snapshot);
    // Edges within 5 pixels of the work area's taken onto it, then slivers merged.
    void snapToWorkArea(int monitor, std::vector<RECT>& rects);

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
    bool pixelsToFractions(int monitor, const std::vector<RECT>& rects, ZoneList& zones);
    // The zone (from 1) whose zone rectangle holds the point; its id, or 0.
    int zoneHolding(int monitor, POINT point);
    // The monitor's zones as they stand: the custom cells under a custom layout, else the
    // layout's zones but the whole work area.
    std::vector<RECT> currentZoneRects(int monitor);
    // The cells, taken onto the work area's edges, stored as the monitor's first custom set
    // (through a fraction round trip) and committed to the editor's model; what became of the
    // set (written when there was nothing to store).
    SaveAnswer storeCustomCells(int monitor, std::vector<RECT>& cells);
    // The pieces stored as the custom cells and applied as the custom layout.
    void storeCustomLayout(int monitor, std::vector<RECT>& pieces);
    // Runs the call on the overlays' window thread, without waiting for it.
    void onWindowThread(std::function<void()> call);
    // The brand's rule under feature bits 0x8000 and 0x10000: only its own monitors show grids.
    bool showsGridsOn(int monitor);
    // The preview window for a preview, the grids-shown flag cleared first; null without one.
    HWND previewWindow();
    // The target fitted to the window as snapping fits it, in screen coordinates.
    void fitToWindow(HWND window, int monitor, RECT& rect);
    // The rectangle the fractions name on the work area.
    static RECT fractionRect(const RECT& workArea, float fx, float fy, float fw, float fh);

    IDisplay* m_displays;            // plug-in 3; not owned
    IDesktopPartition* m_partition;  // plug-in 1; not owned
    IProduct* m_product = nullptr;   // not owned
    bool m_windows7OrLater;
    MapLock m_lock;                  // guards everything below
    int m_count = 0;                 // screens listed by the last rebuild
    ZoneTable m_tables[kZoneTables];
    std::map<int, PartitionMonitor> m_monitors;
};

} // namespace VMK
