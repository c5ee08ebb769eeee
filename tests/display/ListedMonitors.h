#pragma once
// The monitors EnumDisplayDevicesW lists below every adapter, in its order.
#include <windows.h>

#include <vector>

namespace test {

std::vector<DISPLAY_DEVICEW> listedMonitors();

} // namespace test
