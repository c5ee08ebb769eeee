/*
 * Holds a machine's display state behind a mutex and turns changes to it into events for the rest
 * of the machine. Layout and connection changes go through update(), which edits a copy, commits
 * it and records a timestamped DisplayChange. Outside the lock it then republishes registry
 * entries for arrivals, notifies the desktop and calls the listeners. The constructor reads the
 * state and plug schedule from the machine description. everConnected_ keeps the registry instance
 * of any monitor that was ever connected written after it is unplugged.
 */
#include "sim/Displays.h"

#include "DisplayDescription.h"
#include "sim/Desktop.h"
#include "sim/DisplayRegistry.h"
#include "sim/Registry.h"
#include "sim/Text.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace sim {
namespace {

// GUID_DEVINTERFACE_MONITOR.
const Guid kMonitorInterfaceClass{0xe6f07b5f, 0xee97, 0x4a90, {0xb0, 0x76, 0x33, 0xf5, 0x7b, 0xf4, 0xea, 0xa7}};

// Compares entry by entry, so the same sources in another order count as different.
bool sameLayout(const DisplayLayout& a, const DisplayLayout& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].source != b[i].source || !(a[i].settings == b[i].settings) || a[i].monitors != b[i].monitors)
            return false;
    return true;
}

// What moving from one state to the next raises.
DisplayChange changeBetween(const DisplayState& before, const DisplayState& after)
{
    DisplayChange change;
    change.settingsChanged = !sameLayout(before.layout(), after.layout());
    // Without a primary source, the size and depth fields keep their defaults.
    if (const auto primary = after.primarySource()) {
        const SourceSettings& settings = after.sources[*primary].current;
        change.bitsPerPixel = settings.mode.bitsPerPixel;
        change.primaryWidth = settings.desktopWidth();
        change.primaryHeight = settings.desktopHeight();
    }
    for (size_t m = 0; m < after.monitors.size(); ++m) {
        // A monitor index beyond before's list counts as previously disconnected.
        const bool was = m < before.monitors.size() && before.monitors[m].connected;
        if (after.monitors[m].connected && !was)
            change.arrived.push_back(after.monitors[m].id);
        if (!after.monitors[m].connected && was)
            change.removed.push_back(after.monitors[m].id);
    }
    return change;
}

} // namespace

Displays::Displays(Machine& machine) : machine_(machine), state_(DisplayDescription::read(machine.description().child("displays")))
{
    for (const DisplayMonitor& monitor : state_.monitors)
        everConnected_.push_back(monitor.connected);
    // Read after the state because the schedule is resolved against it; both come from the same
    // <displays> element.
    plugSchedule_ = DisplayDescription::readPlugSchedule(machine.description().child("displays"), state_);
}

DisplayState Displays::state() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

// Returns false when change declines, leaving state_ as it was. Otherwise it returns true, even
// when nothing visible changed, in which case no event is recorded or raised. Listeners are copied
// under the lock and run after it is released, so mutex_ is not held while they execute.
bool Displays::update(const std::function<bool(DisplayState&)>& change)
{
    DisplayChange raised;
    std::vector<std::function<void(const DisplayChange&)>> listeners;
    {
        std::lock_guard lock(mutex_);
        // Working on a copy means a change function that throws, as monitorIndex does for an
        // unknown id, leaves state_ untouched.
        DisplayState next = state_;
        if (!change(next))
            return false;
        raised = changeBetween(state_, next);
        state_ = std::move(next);
        // Flags are only ever set, never cleared.
        for (size_t m = 0; m < state_.monitors.size(); ++m)
            if (state_.monitors[m].connected)
                everConnected_[m] = true;
        if (!raised.settingsChanged && raised.arrived.empty() && raised.removed.empty())
            return true;
        raised.timeMs = machine_.clock().nowMs();
        changes_.push_back(raised);
        listeners = listeners_;
    }
    // Windows installs an arriving monitor's device instance before it announces the arrival.
    if (!raised.arrived.empty())
        publishRegistryEntries();
    announce(raised);
    for (const auto& listener : listeners)
        listener(raised);
    return true;
}

void Displays::announce(const DisplayChange& change)
{
    Desktop& desktop = machine_.component<Desktop>();
    // Takes a fresh snapshot, so device paths come from the current monitors. findMonitor is
    // dereferenced unchecked, so every id in a change must name a monitor of this state.
    const DisplayState current = state();
    auto monitorInterface = [&](const std::wstring& id) {
        return DeviceInterface{kMonitorInterfaceClass, current.monitors[*current.findMonitor(id)].registry.interfacePath()};
    };
    for (const std::wstring& id : change.arrived)
        desktop.deviceInterfaceArrived(monitorInterface(id));
    for (const std::wstring& id : change.removed)
        desktop.deviceInterfaceRemoved(monitorInterface(id));
    if (!change.settingsChanged)
        return;
    // Maximised windows and the desktop window fill the primary monitor, which lies at (0, 0).
    if (change.primaryWidth && change.primaryHeight)
        desktop.setScreenRect(Rect{0, 0, int32_t(change.primaryWidth), int32_t(change.primaryHeight)});
    // A maximised window keeps filling its monitor's work area at the monitor's new size or place.
    desktop.fitMaximizedWindows();
    desktop.broadcast(SystemBroadcast::displayChange(change.bitsPerPixel, change.primaryWidth, change.primaryHeight));
}

void Displays::setTaskbar(TaskbarEdge edge, uint32_t thickness)
{
    {
        std::lock_guard lock(mutex_);
        // Only a real change of edge or thickness reaches the desktop, and the desktop is called
        // after the lock is released. No DisplayChange is recorded.
        if (state_.taskbarEdge == edge && state_.taskbarHeight == thickness)
            return;
        state_.taskbarEdge = edge;
        state_.taskbarHeight = thickness;
    }
    constexpr uint32_t kSetWorkArea = 0x002F; // SPI_SETWORKAREA
    Desktop& desktop = machine_.component<Desktop>();
    desktop.fitMaximizedWindows();
    desktop.changeSetting(kSetWorkArea, L"");
}

size_t Displays::monitorIndex(const DisplayState& state, std::wstring_view id) const
{
    // The exception propagates out of update() before anything is committed.
    const std::optional<size_t> index = state.findMonitor(id);
    if (!index)
        throw std::invalid_argument("no monitor \"" + toUtf8(id) + "\" on this machine");
    return *index;
}

void Displays::plug(std::wstring_view monitorId)
{
    // Plugging in a connected monitor is a no-op. Otherwise the monitor is marked connected even
    // when the extended layout fails check(); it then stays without a source, but its arrival is
    // still raised.
    update([&](DisplayState& state) {
        const size_t index = monitorIndex(state, monitorId);
        if (state.monitors[index].connected)
            return false;
        state.monitors[index].connected = true;
        const DisplayLayout layout = state.layoutWith(index);
        if (state.check(layout) == LayoutError::None)
            state.apply(layout, false);
        return true;
    });
}

void Displays::unplug(std::wstring_view monitorId)
{
    update([&](DisplayState& state) {
        const size_t index = monitorIndex(state, monitorId);
        if (!state.monitors[index].connected)
            return false;
        // Applied without check(). Removing the only shown monitor yields an empty layout, which
        // detaches every source.
        const DisplayLayout layout = state.layoutWithout(index);
        state.monitors[index].connected = false;
        state.apply(layout, false);
        return true;
    });
}

LayoutError Displays::applyLayout(const std::function<DisplayLayout(const DisplayState&)>& build, bool save)
{
    // Returns the error check() finds in the built layout, or None once the layout is applied. A
    // rejected layout changes neither the state nor the event log.
    LayoutError error = LayoutError::None;
    update([&](DisplayState& state) {
        const DisplayLayout layout = build(state);
        error = state.check(layout);
        if (error != LayoutError::None)
            return false;
        state.apply(layout, save);
        return true;
    });
    return error;
}

LayoutError Displays::setMode(std::wstring_view monitorId, const DisplayMode& mode)
{
    // Changes the mode of the whole source showing the monitor, and so of any clone on it. A
    // monitor without a source builds an empty layout, which check() reports as Empty.
    return applyLayout(
        [&](const DisplayState& state) {
            const size_t index = monitorIndex(state, monitorId);
            DisplayLayout layout = state.layout();
            for (SourceLayout& entry : layout)
                if (state.monitors[index].source == entry.source)
                    entry.settings.mode = mode;
            return state.monitors[index].source ? layout : DisplayLayout{};
        },
        false);
}

LayoutError Displays::setOrientation(std::wstring_view monitorId, Orientation orientation)
{
    return applyLayout(
        [&](const DisplayState& state) {
            const size_t index = monitorIndex(state, monitorId);
            DisplayLayout layout = state.layout();
            for (SourceLayout& entry : layout)
                if (state.monitors[index].source == entry.source)
                    entry.settings.orientation = orientation;
            // As in setMode, a monitor without a source yields Empty.
            return state.monitors[index].source ? layout : DisplayLayout{};
        },
        false);
}

void Displays::setHdr(std::wstring_view monitorId, bool on)
{
    // Edits state_ in place, so no change is recorded or announced.
    std::lock_guard lock(mutex_);
    state_.monitors[monitorIndex(state_, monitorId)].hdr = on;
}

LayoutError Displays::showClone()
{
    return applyLayout([](const DisplayState& state) { return state.clonedLayout(); }, true);
}

LayoutError Displays::showExtended()
{
    return applyLayout([](const DisplayState& state) { return state.extendedLayout(); }, true);
}

LayoutError Displays::setLayout(const DisplayLayout& layout, bool save)
{
    return applyLayout([&](const DisplayState&) { return layout; }, save);
}

bool Displays::setGammaRamp(size_t source, const GammaRamp& ramp)
{
    std::lock_guard lock(mutex_);
    if (source >= state_.sources.size())
        return false;
    for (size_t i = 0; i < ramp.size(); ++i) {
        const int identity = static_cast<int>(i % 256);
        // Each entry's high byte may stray from its index within the channel by at most
        // gammaRange. With a range of 10, entry 100 (or 356) needs a high byte from 90 to 110. A
        // rejected ramp changes nothing and is not recorded.
        if (static_cast<uint32_t>(std::abs((ramp[i] >> 8) - identity)) > state_.gammaRange)
            return false;
    }
    state_.sources[source].gamma = ramp;
    gammaHistory_.push_back(GammaRecord{machine_.clock().nowMs(), state_.sources[source].gdiName, ramp});
    return true;
}

GammaRamp Displays::gammaRamp(size_t source) const
{
    std::lock_guard lock(mutex_);
    // Out-of-range sources read as the identity ramp.
    return source < state_.sources.size() ? state_.sources[source].gamma : identityGammaRamp();
}

std::vector<GammaRecord> Displays::gammaHistory() const
{
    std::lock_guard lock(mutex_);
    return gammaHistory_;
}

std::vector<DisplayChange> Displays::changes() const
{
    std::lock_guard lock(mutex_);
    return changes_;
}

void Displays::addChangeListener(std::function<void(const DisplayChange&)> listener)
{
    std::lock_guard lock(mutex_);
    listeners_.push_back(std::move(listener));
}

bool Displays::writeRegistryEntries(RegistryKey& root, Registry& registry) const
{
    // state() and registryInstances() lock separately, so the two snapshots can come from
    // different moments.
    const DisplayState current = state();
    return DisplayRegistry::write(current, registryInstances(), root, registry);
}

void Displays::publishRegistryEntries()
{
    Registry& registry = machine_.component<Registry>();
    // The lambda returns writeRegistryEntries' changed flag to Registry::modify.
    registry.modify([&](RegistryKey& root) { return writeRegistryEntries(root, registry); });
}

std::vector<MonitorInstance> Displays::registryInstances() const
{
    std::lock_guard lock(mutex_);
    std::vector<MonitorInstance> instances;
    // Monitors that were ever connected come first, in index order, followed by the state's stale
    // instances.
    for (size_t m = 0; m < state_.monitors.size(); ++m)
        if (everConnected_[m])
            instances.push_back(state_.monitors[m].registry);
    instances.insert(instances.end(), state_.staleInstances.begin(), state_.staleInstances.end());
    return instances;
}

} // namespace sim
