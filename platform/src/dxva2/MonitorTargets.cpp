/*
 * Answers dxva2's two questions of the display model: which physical monitors a display handle
 * covers, and whether a monitor is still connected. Each call works on its own snapshot of the
 * display state, so its answer reflects the moment of the call.
 */
#include "dxva2/MonitorTargets.h"

#include "display/DisplayModel.h"

#include <sim/Text.h>

namespace win32::dxva2 {

std::optional<std::vector<MonitorTarget>> monitorTargetsOf(HMONITOR monitor)
{
    const sim::DisplayState state = display::displays().state();
    const std::optional<size_t> source = display::sourceOfHandle(state, monitor);
    if (!source)
        return std::nullopt;
    // A clone group shares one monitor handle: each of its monitors is a physical monitor.
    std::vector<MonitorTarget> targets;
    for (const size_t index : state.monitorsOn(*source)) {
        const sim::DisplayMonitor& physical = state.monitors[index];
        targets.push_back({sim::toUtf8(physical.id), physical.registry.deviceDesc});
    }
    return targets;
}

bool monitorAttached(const std::string& monitorId)
{
    const sim::DisplayState state = display::displays().state();
    const std::optional<size_t> index = state.findMonitor(sim::fromUtf8(monitorId));
    // A monitor the state still lists but marks disconnected counts as detached, as does one it no
    // longer lists.
    return index && state.monitors[*index].connected;
}

} // namespace win32::dxva2
