#include "MonitorSource.h"

#include <sim/Displays.h>

#include <stdexcept>

namespace test {

sim::SourceSettings sourceSettingsOf(sim::Machine& machine, const std::string& monitor)
{
    const sim::DisplayState state = machine.component<sim::Displays>().state();
    for (const sim::DisplayMonitor& candidate : state.monitors)
        if (candidate.id == std::wstring(monitor.begin(), monitor.end()) && candidate.source)
            return state.sources[*candidate.source].current;
    throw std::runtime_error(monitor + " shows no source");
}

} // namespace test
