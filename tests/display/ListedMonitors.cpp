/*
 * Walks adapters by index with EnumDisplayDevicesW, then each adapter's monitors by its device
 * name, stopping each loop at the first index that fails.
 */
#include "ListedMonitors.h"

namespace test {

std::vector<DISPLAY_DEVICEW> listedMonitors()
{
    std::vector<DISPLAY_DEVICEW> monitors;
    DISPLAY_DEVICEW adapter{};
    adapter.cb = sizeof(adapter);
    for (DWORD i = 0; EnumDisplayDevicesW(nullptr, i, &adapter, 0); ++i) {
        DISPLAY_DEVICEW monitor{};
        monitor.cb = sizeof(monitor);
        for (DWORD j = 0; EnumDisplayDevicesW(adapter.DeviceName, j, &monitor, 0); ++j)
            monitors.push_back(monitor);
    }
    return monitors;
}

} // namespace test
