#pragma once
// A whole desktop layout: which sources are part of the desktop, with which settings, and
// which monitors show each. Everything not named is off.
#include "sim/DisplaySource.h"

#include <cstddef>
#include <vector>

namespace sim {

struct SourceLayout {
    // Index of the source in the machine's source list.
    size_t source = 0;
    SourceSettings settings;
    // Indices of the monitors that show it; more than one form a clone group.
    std::vector<size_t> monitors;
};

using DisplayLayout = std::vector<SourceLayout>;

// Why a layout cannot be shown.
enum class LayoutError {
    None,
    Empty,
    UnknownSource,
    SourceTwice,
    NoMonitor,
    UnknownMonitor,
    MonitorNotConnected,
    MonitorOnOtherAdapter,
    MonitorTwice,
    UnsupportedMode,
    Overlap,
    NoPrimary,
};

const char* describe(LayoutError error);

} // namespace sim
