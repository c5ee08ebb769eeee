#pragma once
// The display side of the machine: adapters, their sources and the monitors connected to them
// (described in the <displays> section), what the desktop shows, the gamma ramps loaded into
// the outputs, and the events each change raises.
//
// Thread-safe: the state is kept under one lock; readers get copies.
#include "sim/DisplayState.h"
#include "sim/Machine.h"
#include "sim/RegistryKey.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class Registry;

// What one change of the displays raised, as Windows raises it.
struct DisplayChange {
    // Machine time of the change.
    uint64_t timeMs = 0;
    // The desktop layout changed (WM_DISPLAYCHANGE goes to the top-level windows).
    bool settingsChanged = false;
    // What WM_DISPLAYCHANGE carries: the primary source's colour depth and desktop size.
    uint32_t bitsPerPixel = 0;
    uint32_t primaryWidth = 0;
    uint32_t primaryHeight = 0;
    // Ids of monitors that arrived or went away (device interface arrival and removal).
    std::vector<std::wstring> arrived;
    std::vector<std::wstring> removed;
};

// A plugging the description schedules: the monitor is unplugged or plugged in again at a
// machine time counted from the machine's start.
struct PlugEvent {
    uint64_t atMs = 0;
    std::wstring monitorId;
    bool plugIn = false;
};

// A gamma ramp loaded into a source's output.
struct GammaRecord {
    uint64_t timeMs = 0;
    std::wstring gdiName;
    GammaRamp ramp{};
};

class Displays : public Component {
public:
    // Throws std::runtime_error when the <displays> section is malformed.
    explicit Displays(Machine& machine);

    // A copy of the current state.
    DisplayState state() const;
    // Runs `change` on a copy of the state under the lock; when it returns true the copy
    // becomes the state and the change's events are raised (after the lock is released): an
    // arriving monitor's registry entries are written, the desktop announces the monitors'
    // device interfaces and the new primary screen, then the listeners hear of it.
    bool update(const std::function<bool(DisplayState&)>& change);

    // What a user does to the machine. Unknown ids throw std::invalid_argument.
    // Plugging in a monitor extends the desktop to it; unplugging takes it off the desktop.
    void plug(std::wstring_view monitorId);
    void unplug(std::wstring_view monitorId);
    // A new mode or rotation for the source the monitor shows (LayoutError::UnsupportedMode
    // when a monitor of the source lacks the mode, NoMonitor when it is not on the desktop).
    LayoutError setMode(std::wstring_view monitorId, const DisplayMode& mode);
    LayoutError setOrientation(std::wstring_view monitorId, Orientation orientation);
    // Switches HDR on or off for the monitor, as the user does in Windows' display settings.
    // The desktop keeps its layout, so nothing is raised.
    void setHdr(std::wstring_view monitorId, bool on);
    // The user moves the taskbar to an edge of the primary monitor or changes its thickness:
    // the work areas change and the top-level windows get WM_SETTINGCHANGE (SPI_SETWORKAREA).
    void setTaskbar(TaskbarEdge edge, uint32_t thickness);
    // Win+P: every monitor of the primary source's adapter on one source, or each on its own.
    LayoutError showClone();
    LayoutError showExtended();
    // Shows a layout; with save it also becomes the saved settings.
    LayoutError setLayout(const DisplayLayout& layout, bool save);

    // Gamma ramps per source. Like Windows, a ramp with an entry further than the machine's
    // gamma range from identity is refused (false, nothing loaded).
    bool setGammaRamp(size_t source, const GammaRamp& ramp);
    GammaRamp gammaRamp(size_t source) const;
    // Every ramp loaded, oldest first.
    std::vector<GammaRecord> gammaHistory() const;

    // What the description's <unplugged> elements schedule, in time order. Whoever runs the
    // machine's time (the platform) carries it out through plug() and unplug().
    const std::vector<PlugEvent>& plugSchedule() const noexcept { return plugSchedule_; }

    // Every change so far, oldest first.
    std::vector<DisplayChange> changes() const;
    // Called, on the thread that made the change and without the lock, after each change.
    void addChangeListener(std::function<void(const DisplayChange&)> listener);

    // The monitor device instances the registry holds: of every monitor that was connected
    // since the machine started, and the stale ones.
    std::vector<MonitorInstance> registryInstances() const;
    // Brings the registry's entries for the display devices (see DisplayRegistry) up to date in
    // the tree under `root`; the registry calls it when it boots. Answers whether anything changed.
    // A monitor that arrives later gets its entries before its arrival is announced.
    bool writeRegistryEntries(RegistryKey& root, Registry& registry) const;

private:
    void publishRegistryEntries();
    // Raises on the desktop what Windows raises for a change: the monitors' device interfaces
    // arriving and leaving, maximised windows refitted to their monitors' work areas, then
    // WM_DISPLAYCHANGE with the new primary screen.
    void announce(const DisplayChange& change);
    size_t monitorIndex(const DisplayState& state, std::wstring_view id) const;
    LayoutError applyLayout(const std::function<DisplayLayout(const DisplayState&)>& build, bool save);

    Machine& machine_;
    mutable std::mutex mutex_;
    DisplayState state_;
    // Monitors seen connected since the start (Windows keeps their instances).
    std::vector<bool> everConnected_;
    std::vector<GammaRecord> gammaHistory_;
    std::vector<DisplayChange> changes_;
    std::vector<std::function<void(const DisplayChange&)>> listeners_;
    std::vector<PlugEvent> plugSchedule_;
};

} // namespace sim
