#pragma once
// One display's place on the desktop as the display configuration has it: which source shows
// it, where that source stands, its size and how it is turned. Read from the active paths, and
// given as a list to lay out several displays at once.
#include <cstdint>

namespace VMK {

struct DisplayPathInfo {
    // Size of the record in bytes.
    std::int32_t size = 36;
    // The path's source id when read; in a layout, a source key: entries with equal keys share
    // one source (a clone group).
    std::int32_t sourceId = 0;
    // The display id of the path's monitor.
    std::int32_t displayId = 0;
    // Desktop position of the source.
    std::int32_t x = 0;
    std::int32_t y = 0;
    // The monitor's active size when read; the source size and the active size when applied.
    std::int32_t width = 0;
    std::int32_t height = 0;
    // DISPLAYCONFIG_ROTATION: 1 identity, 2 90 degrees, 3 180 degrees, 4 270 degrees.
    std::int32_t rotation = 1;
    // DISPLAYCONFIG_SCALING; only read.
    std::int32_t scaling = 0;
};
static_assert(sizeof(DisplayPathInfo) == 36, "a path record is 36 bytes");

} // namespace VMK
