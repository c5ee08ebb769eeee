/*
 * Builds a monitor's device interface path from its model and instance, and tests whether a
 * monitor lists an exact mode.
 */
#include "sim/DisplayMonitor.h"

#include <algorithm>

namespace sim {

std::wstring MonitorInstance::interfacePath() const
{
    return L"\\\\?\\DISPLAY#" + model + L"#" + instance + L"#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}";
}

bool DisplayMonitor::supports(const DisplayMode& mode) const
{
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

} // namespace sim
