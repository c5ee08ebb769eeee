#pragma once
// Internal to the display area: a desktop layout as the display-configuration API describes
// it, paths (source to target) and their source and target modes.
#include <windows.h>

#include <sim/DisplayState.h>

#include <optional>
#include <vector>

namespace win32::display {

struct DisplayConfig {
    std::vector<DISPLAYCONFIG_PATH_INFO> paths;
    std::vector<DISPLAYCONFIG_MODE_INFO> modes;
    DISPLAYCONFIG_TOPOLOGY_ID topology = DISPLAYCONFIG_TOPOLOGY_INTERNAL;
};

// The layout's paths, each with its target mode and its source's mode (one per source, shared
// by a clone group). With inactivePaths, every other pairing of a source and a monitor output
// of the same adapter follows, inactive and without modes.
DisplayConfig describeLayout(const sim::DisplayState& state, const sim::DisplayLayout& layout, bool inactivePaths);

LUID adapterLuid(const sim::DisplayAdapter& adapter);
std::optional<size_t> adapterOf(const sim::DisplayState& state, const LUID& luid);
// The source with the adapter's source id, and the monitor on the adapter's output target id.
std::optional<size_t> sourceOf(const sim::DisplayState& state, size_t adapter, UINT32 sourceId);
std::optional<size_t> monitorOf(const sim::DisplayState& state, size_t adapter, UINT32 targetId);

} // namespace win32::display
