/*
 * Translates the machine's display state and a layout of sources and their monitors into the
 * DISPLAYCONFIG path and mode arrays and the topology of the Windows display-configuration API.
 * describeLayout walks the layout and emits an active path for each source-monitor pair. Each such
 * path gets its own target mode and shares one source mode with the other paths of its source. On
 * request it then adds an inactive path for each same-adapter pair not shown. Adapters are named
 * by LUID, sources and monitors by indices into the state's vectors, and the lookup helpers map
 * LUIDs and IDs back to those indices.
 */
#include "DisplayConfigPaths.h"

#include <algorithm>

namespace win32::display {
namespace {

DISPLAYCONFIG_PIXELFORMAT pixelFormat(uint32_t bitsPerPixel)
{
    // Any depth other than 8, 16 or 24, such as 15 or 0, is reported as 32 bits per pixel.
    switch (bitsPerPixel) {
    case 8: return DISPLAYCONFIG_PIXELFORMAT_8BPP;
    case 16: return DISPLAYCONFIG_PIXELFORMAT_16BPP;
    case 24: return DISPLAYCONFIG_PIXELFORMAT_24BPP;
    default: return DISPLAYCONFIG_PIXELFORMAT_32BPP;
    }
}

DISPLAYCONFIG_MODE_INFO sourceMode(const sim::DisplayState& state, size_t source, const sim::SourceSettings& settings)
{
    DISPLAYCONFIG_MODE_INFO mode{};
    mode.infoType = DISPLAYCONFIG_MODE_INFO_TYPE_SOURCE;
    mode.id = state.sources[source].id;
    mode.adapterId = adapterLuid(state.adapters[state.sources[source].adapter]);
    // The size is the desktop extent the settings compute, not the mode's width and height as
    // given.
    mode.sourceMode.width = settings.desktopWidth();
    mode.sourceMode.height = settings.desktopHeight();
    mode.sourceMode.pixelFormat = pixelFormat(settings.mode.bitsPerPixel);
    mode.sourceMode.position = POINTL{settings.x, settings.y};
    return mode;
}

DISPLAYCONFIG_MODE_INFO targetMode(const sim::DisplayState& state, size_t monitor, const sim::DisplayMode& signal)
{
    DISPLAYCONFIG_MODE_INFO mode{};
    mode.infoType = DISPLAYCONFIG_MODE_INFO_TYPE_TARGET;
    mode.id = state.monitors[monitor].targetId;
    mode.adapterId = adapterLuid(state.adapters[state.monitors[monitor].adapter]);
    DISPLAYCONFIG_VIDEO_SIGNAL_INFO& info = mode.targetMode.targetVideoSignalInfo;
    info.activeSize = DISPLAYCONFIG_2DREGION{signal.width, signal.height};
    info.totalSize = info.activeSize;
    // With no blanking modelled, totals equal the active size, and the rates follow from it:
    // 1920x1080 at 60 Hz gives a pixel rate of 124,416,000 and a horizontal sync of 64,800 lines
    // per second.
    info.pixelRate = UINT64(signal.width) * signal.height * signal.refreshHz;
    info.hSyncFreq = DISPLAYCONFIG_RATIONAL{signal.height * signal.refreshHz, 1};
    info.vSyncFreq = DISPLAYCONFIG_RATIONAL{signal.refreshHz, 1};
    info.videoStandard = 255;
    info.scanLineOrdering = DISPLAYCONFIG_SCANLINE_ORDERING_PROGRESSIVE;
    return mode;
}

DISPLAYCONFIG_PATH_INFO path(const sim::DisplayState& state, size_t source, size_t monitor)
{
    DISPLAYCONFIG_PATH_INFO path{};
    const LUID luid = adapterLuid(state.adapters[state.sources[source].adapter]);
    path.sourceInfo.adapterId = luid;
    path.sourceInfo.id = state.sources[source].id;
    // Mode indices start invalid; describeLayout fills them in for active paths, and inactive
    // paths keep them so.
    path.sourceInfo.modeInfoIdx = DISPLAYCONFIG_PATH_MODE_IDX_INVALID;
    // For an inactive path the source is in use when attached and the target when its monitor has
    // a source set; describeLayout overrides both for active paths.
    path.sourceInfo.statusFlags = state.sources[source].current.attached ? DISPLAYCONFIG_SOURCE_IN_USE : 0;
    const sim::DisplayMonitor& target = state.monitors[monitor];
    path.targetInfo.adapterId = luid;
    path.targetInfo.id = target.targetId;
    path.targetInfo.modeInfoIdx = DISPLAYCONFIG_PATH_MODE_IDX_INVALID;
    path.targetInfo.outputTechnology = static_cast<DISPLAYCONFIG_VIDEO_OUTPUT_TECHNOLOGY>(target.outputTechnology);
    path.targetInfo.rotation = DISPLAYCONFIG_ROTATION_IDENTITY;
    path.targetInfo.scaling = DISPLAYCONFIG_SCALING_IDENTITY;
    path.targetInfo.scanLineOrdering = DISPLAYCONFIG_SCANLINE_ORDERING_UNSPECIFIED;
    path.targetInfo.targetAvailable = target.connected ? TRUE : FALSE;
    path.targetInfo.statusFlags = target.source ? DISPLAYCONFIG_TARGET_IN_USE : 0;
    return path;
}

DISPLAYCONFIG_TOPOLOGY_ID topologyOf(const sim::DisplayState& state, const sim::DisplayLayout& layout)
{
    // More than one source is extend, and one source on several monitors is clone; an empty layout
    // reports internal.
    if (layout.size() > 1)
        return DISPLAYCONFIG_TOPOLOGY_EXTEND;
    if (layout.empty())
        return DISPLAYCONFIG_TOPOLOGY_INTERNAL;
    if (layout.front().monitors.size() > 1)
        return DISPLAYCONFIG_TOPOLOGY_CLONE;
    auto internal = [](const sim::DisplayMonitor& m) {
        return m.outputTechnology == sim::OutputTechnology::Internal ||
               m.outputTechnology == sim::OutputTechnology::Lvds ||
               m.outputTechnology == sim::OutputTechnology::DisplayPortEmbedded;
    };
    const bool shownInternal = internal(state.monitors[layout.front().monitors.front()]);
    const bool panelExists = std::any_of(state.monitors.begin(), state.monitors.end(),
                                         [&](const sim::DisplayMonitor& m) { return m.connected && internal(m); });
    // With one source on one monitor, the topology is external only when a connected internal
    // panel exists and is not the one shown, so a machine with no internal panel reports internal.
    return panelExists && !shownInternal ? DISPLAYCONFIG_TOPOLOGY_EXTERNAL : DISPLAYCONFIG_TOPOLOGY_INTERNAL;
}

} // namespace

LUID adapterLuid(const sim::DisplayAdapter& adapter)
{
    return LUID{adapter.luidLow, adapter.luidHigh};
}

std::optional<size_t> adapterOf(const sim::DisplayState& state, const LUID& luid)
{
    // Linear scan where the first match wins, so a repeated LUID resolves to the lowest index.
    for (size_t a = 0; a < state.adapters.size(); ++a)
        if (state.adapters[a].luidLow == luid.LowPart && state.adapters[a].luidHigh == luid.HighPart)
            return a;
    return std::nullopt;
}

std::optional<size_t> sourceOf(const sim::DisplayState& state, size_t adapter, UINT32 sourceId)
{
    // Both the adapter index and the source ID must match.
    for (size_t s = 0; s < state.sources.size(); ++s)
        if (state.sources[s].adapter == adapter && state.sources[s].id == sourceId)
            return s;
    return std::nullopt;
}

std::optional<size_t> monitorOf(const sim::DisplayState& state, size_t adapter, UINT32 targetId)
{
    for (size_t m = 0; m < state.monitors.size(); ++m)
        if (state.monitors[m].adapter == adapter && state.monitors[m].targetId == targetId)
            return m;
    return std::nullopt;
}

DisplayConfig describeLayout(const sim::DisplayState& state, const sim::DisplayLayout& layout, bool inactivePaths)
{
    DisplayConfig config;
    config.topology = topologyOf(state, layout);
    for (const sim::SourceLayout& entry : layout) {
        // Set on the source's first monitor, so that all of that source's paths point at one
        // source mode.
        std::optional<UINT32> sourceModeIndex;
        for (const size_t monitor : entry.monitors) {
            DISPLAYCONFIG_PATH_INFO active = path(state, entry.source, monitor);
            active.flags = DISPLAYCONFIG_PATH_ACTIVE;
            active.sourceInfo.statusFlags = DISPLAYCONFIG_SOURCE_IN_USE;
            active.targetInfo.statusFlags = DISPLAYCONFIG_TARGET_IN_USE;
            // Orientation 0 to 3 maps to the rotation value plus one, as
            // DISPLAYCONFIG_ROTATION_IDENTITY is 1.
            active.targetInfo.rotation = static_cast<DISPLAYCONFIG_ROTATION>(UINT32(entry.settings.orientation) + 1);
            active.targetInfo.refreshRate = DISPLAYCONFIG_RATIONAL{entry.settings.mode.refreshHz, 1};
            active.targetInfo.scanLineOrdering = DISPLAYCONFIG_SCANLINE_ORDERING_PROGRESSIVE;
            // Modes interleave: a source on two monitors gives target, source, target, with both
            // paths' source index 1 and target indices 0 and 2.
            active.targetInfo.modeInfoIdx = UINT32(config.modes.size());
            config.modes.push_back(targetMode(state, monitor, entry.settings.mode));
            if (!sourceModeIndex) {
                sourceModeIndex = UINT32(config.modes.size());
                config.modes.push_back(sourceMode(state, entry.source, entry.settings));
            }
            active.sourceInfo.modeInfoIdx = *sourceModeIndex;
            config.paths.push_back(active);
        }
    }
    // Without inactive paths, only the layout's pairs are reported.
    if (!inactivePaths)
        return config;
    for (size_t s = 0; s < state.sources.size(); ++s) {
        for (size_t m = 0; m < state.monitors.size(); ++m) {
            // Only a monitor on the source's own adapter can pair with it.
            if (state.monitors[m].adapter != state.sources[s].adapter)
                continue;
            // Pairs already reported as active are skipped, so none appears twice.
            const bool shown = std::any_of(layout.begin(), layout.end(), [&](const sim::SourceLayout& e) {
                return e.source == s && std::find(e.monitors.begin(), e.monitors.end(), m) != e.monitors.end();
            });
            if (!shown)
                config.paths.push_back(path(state, s, m));
        }
    }
    return config;
}

} // namespace win32::display
