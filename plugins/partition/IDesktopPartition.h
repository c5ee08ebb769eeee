#pragma once
// The desktop partition as the rest of the program sees it (plug-in 1, by a run-time cast).
//
// Monitor arguments are partition monitor numbers (the 1-based screen index of the displays
// plug-in): 0 means the current screen and a value above 0xFFFF a display id, both resolved on
// entry, except by storeLayout, snapWindow and snapWindowToZone, which take the number as given.
//
// Layout ids: the fixed layouts with a fraction table, 9 and 29 to 31 for the four custom zone
// sets, 10 the factory layout, -1 for a monitor without layout. Operations that fill a zone
// list clear it first.
#include "ZoneList.h"

#include <IVMKJob.h>
#include <SaveAnswer.h>
#include <WorkOperation.h>

#include <windows.h>

#include <memory>

namespace VMK {

// The data event (publisher 1) that tells what became of the person's latest change of the
// partition's settings (PartitionSaveArgs): a custom set that waits for its file, a value the
// settings did not take, or, once a wait ended, that nothing waits any more.
inline constexpr const wchar_t* kCustomRefusedKey = L"dp_custom_refused";

class IDesktopPartition {
public:
    static constexpr int kNoLayout = -1;
    static constexpr int kCustomLayout = 9;
    static constexpr int kFactoryLayout = 10;

    virtual ~IDesktopPartition() = default;

    virtual int getLayout(int monitor) = 0;
    // Stores the layout; queues its application when it changed or is a custom layout (always
    // applied again). Returns `layout`.
    virtual int setLayout(int monitor, int layout) = 0;
    // The zones of the monitor's current layout.
    virtual void getZones(int monitor, ZoneList& zones) = 0;
    // Custom set `index` as held in memory; a full zone when there is none and the monitor's
    // layout is custom, else the current layout's fractions.
    virtual bool getCustomZonesAt(int monitor, ZoneList& zones, int index) = 0;
    virtual bool getCustomZones(int monitor, ZoneList& zones) = 0;
    // Stores custom set `index` in memory and in the monitor's settings file; false when the
    // file could not be written (the set stays in memory and waits for the file). What became
    // of it is told beside ("dp_custom_refused").
    [[nodiscard]] virtual bool setCustomZonesAt(int monitor, const ZoneList& zones, int index) = 0;
    // Custom set 0, answering what became of it.
    virtual SaveAnswer setCustomZones(int monitor, const ZoneList& zones) = 0;
    virtual bool getFactoryZones(int monitor, ZoneList& zones) = 0;
    // Grid overlays on every monitor.
    virtual void showGrids() = 0;
    // The custom-layout editor on the monitor; `flag` is not passed on.
    virtual void editGridsOn(int monitor, int flag) = 0;
    virtual void editGrids(int monitor) = 0;
    // Only monitor argument 0 (all monitors) carries the switch.
    virtual bool isEnabledFor(int monitor) = 0;
    virtual bool setEnabledFor(int monitor, bool on) = 0;
    virtual bool isEnabled() = 0;
    // Stores "en_dp" and announces "dp_on_off" when the switch changes.
    virtual void setEnabled(bool on) = 0;
    // Every screen's layout and first custom set from the settings.
    virtual void reloadLayouts() = 0;
    // True, with "partition_changed", when the monitor's layout changed.
    virtual bool storeLayout(int monitor, int layout) = 0;
    virtual unsigned getFeatureFlags2(int monitor, int reserved) = 0;
    // Bits that switch parts of the partition's user interface.
    virtual unsigned getFeatureFlags(int monitor) = 0;
    // While the partition runs: pauses the dispatcher `delayMs` (at most 3000), then snaps the
    // window into zone `zone` (from 1) of the monitor, or maximises it there while the monitor
    // has layout 0; `flags` narrows the zone to a half or a quarter.
    virtual void snapWindow(int monitor, int zone, int flags, HWND window, int delayMs) = 0;
    // The same, always through the maximising snap with the full zone parameter.
    virtual void snapWindowToZone(int monitor, int zone, int flags, HWND window, int delayMs) = 0;
    // A command of the partition's window handled here first; false leaves it to the window.
    virtual bool handleCommand(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;
    // A job on the partition's job thread; postJob2 on its window thread.
    virtual bool postJob(std::shared_ptr<IVMKJob>* job, std::shared_ptr<WorkOperation>* token, int mode) = 0;
    virtual bool postJob2(std::shared_ptr<IVMKJob>* job, std::shared_ptr<WorkOperation>* token, int mode) = 0;
    // The custom set of a layout id: 29 gives 1, 30 gives 2, 31 gives 3, any other id 0.
    virtual int customIndex(int layout) = 0;
    virtual int customLayoutId() = 0;
    virtual bool isCustomLayout(int layout) = 0;
    // Whether the window may be offered in the window list and dragged onto zones.
    virtual bool isPartitionableWindow(HWND window) = 0;
};

} // namespace VMK
