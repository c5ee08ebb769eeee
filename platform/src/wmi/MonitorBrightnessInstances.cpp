#include "wmi/MonitorBrightnessInstances.h"

#include "display/DisplayModel.h"

namespace win32::wmi {
namespace {

// Built-in panels: their brightness is the backlight's, which Windows drives itself.
bool isBuiltInPanel(sim::OutputTechnology technology)
{
    return technology == sim::OutputTechnology::Internal || technology == sim::OutputTechnology::Lvds ||
           technology == sim::OutputTechnology::DisplayPortEmbedded;
}

} // namespace

std::vector<MonitorBrightness> monitorBrightnessInstances()
{
    // A panel at full brightness with the 101 levels laptops commonly offer.
    constexpr BYTE kFullBrightness = 100;
    constexpr LONG kLevels = 101;
    std::vector<MonitorBrightness> instances;
    const sim::DisplayState state = display::displays().state();
    for (const sim::DisplayMonitor& monitor : state.monitors)
        if (monitor.connected && isBuiltInPanel(monitor.outputTechnology))
            instances.push_back({L"DISPLAY\\" + monitor.registry.model + L"\\" + monitor.registry.instance + L"_0",
                                 kFullBrightness, kLevels, monitor.source.has_value()});
    return instances;
}

} // namespace win32::wmi
