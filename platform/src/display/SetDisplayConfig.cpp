// Changing the display configuration: SetDisplayConfig with a topology or with supplied paths.
#include "DisplayConfigPaths.h"
#include "DisplayModel.h"

#include <algorithm>

namespace {

using namespace win32::display;
using sim::DisplayLayout;
using sim::DisplayState;

// A request names at most one of these bits, or all four together, which is the value of
// SDC_USE_DATABASE_CURRENT.
constexpr UINT32 kTopologies = SDC_TOPOLOGY_INTERNAL | SDC_TOPOLOGY_CLONE | SDC_TOPOLOGY_EXTEND | SDC_TOPOLOGY_EXTERNAL;
// Any bit outside this set makes the call fail before the displays are read.
constexpr UINT32 kKnownFlags = kTopologies | SDC_USE_SUPPLIED_DISPLAY_CONFIG | SDC_VALIDATE | SDC_APPLY |
                               SDC_NO_OPTIMIZATION | SDC_SAVE_TO_DATABASE | SDC_ALLOW_CHANGES |
                               SDC_PATH_PERSIST_IF_REQUIRED | SDC_FORCE_MODE_ENUMERATION |
                               SDC_ALLOW_PATH_ORDER_CHANGES;

// Monitors using these output technologies count as the built-in panel when choosing the internal
// or external topology.
bool internalPanel(const sim::DisplayMonitor& monitor)
{
    return monitor.outputTechnology == sim::OutputTechnology::Internal ||
           monitor.outputTechnology == sim::OutputTechnology::Lvds ||
           monitor.outputTechnology == sim::OutputTechnology::DisplayPortEmbedded;
}

// The layout of one topology choice (Win+P); empty when the machine cannot show it.
DisplayLayout topologyLayout(const DisplayState& state, UINT32 topology)
{
    switch (topology) {
    case SDC_TOPOLOGY_CLONE: return state.clonedLayout();
    case SDC_TOPOLOGY_EXTEND: return state.extendedLayout();
    case SDC_USE_DATABASE_CURRENT: return state.databaseLayout();
    case SDC_TOPOLOGY_INTERNAL:
    case SDC_TOPOLOGY_EXTERNAL: {
        // Only the internal panel, or only the other monitors side by side.
        DisplayState chosen = state;
        for (sim::DisplayMonitor& monitor : chosen.monitors)
            if (internalPanel(monitor) != (topology == SDC_TOPOLOGY_INTERNAL)) {
                // Monitors of the unwanted kind are disconnected in the copy so extendedLayout
                // cannot place them.
                monitor.connected = false;
                monitor.source.reset();
            }
        // The copy is re-laid with an empty layout and false for saving, then extended over the
        // monitors still connected.
        chosen.apply(DisplayLayout{}, false);
        return chosen.extendedLayout();
    }
    // An unknown topology gives an empty layout, which SetDisplayConfig answers with
    // ERROR_GEN_FAILURE.
    default: return {};
    }
}

// A mode of the source's monitors with the given desktop size, depth and rotation; rate 0
// keeps the source's current rate where it can, else takes the highest.
std::optional<sim::DisplayMode> modeFor(const DisplayState& state, const std::vector<size_t>& monitors, UINT32 width,
                                        UINT32 height, uint32_t bits, UINT32 rate, sim::Orientation orientation,
                                        uint32_t currentRate)
{
    sim::SourceSettings probe;
    probe.orientation = orientation;
    probe.mode = sim::DisplayMode{width, height, 0, bits};
    // Desktop sizes are given as turned, monitor modes unturned: a portrait desktop of 1080 x 1920
    // is looked up as the mode 1920 x 1080.
    if (probe.rotatedQuarter())
        std::swap(probe.mode.width, probe.mode.height);
    std::optional<sim::DisplayMode> chosen;
    // Candidates come from the first monitor's list, and a mode is kept only when every monitor of
    // the clone group supports it.
    for (const sim::DisplayMode& mode : state.monitors[monitors.front()].modes) {
        if (mode.width != probe.mode.width || mode.height != probe.mode.height || mode.bitsPerPixel != bits)
            continue;
        const bool everyone = std::all_of(monitors.begin(), monitors.end(),
                                          [&](size_t m) { return state.monitors[m].supports(mode); });
        // A nonzero rate must match exactly; rate 0 accepts any rate.
        if (!everyone || (rate && mode.refreshHz != rate))
            continue;
        // A mode at the source's current rate is taken at once; otherwise the highest matching
        // rate is kept.
        if (mode.refreshHz == currentRate)
            return mode;
        if (!chosen || mode.refreshHz > chosen->refreshHz)
            chosen = mode;
    }
    return chosen;
}

// Unknown pixel formats give 0, which suppliedLayout rejects as ERROR_INVALID_PARAMETER.
uint32_t bitsOf(DISPLAYCONFIG_PIXELFORMAT format)
{
    switch (format) {
    case DISPLAYCONFIG_PIXELFORMAT_8BPP: return 8;
    case DISPLAYCONFIG_PIXELFORMAT_16BPP: return 16;
    case DISPLAYCONFIG_PIXELFORMAT_24BPP: return 24;
    case DISPLAYCONFIG_PIXELFORMAT_32BPP: return 32;
    default: return 0;
    }
}

UINT32 wholeHertz(const DISPLAYCONFIG_RATIONAL& rate)
{
    // Rounds to the nearest whole hertz: 59940/1000 gives (59940 + 500) / 1000 = 60. A zero
    // denominator gives 0, which modeFor treats as no rate requested.
    return rate.Denominator ? (rate.Numerator + rate.Denominator / 2) / rate.Denominator : 0;
}

// One source of the supplied configuration as it is being read.
struct SuppliedSource {
    size_t source;
    std::vector<size_t> monitors;
    // Null when the path leaves the source mode to the system.
    const DISPLAYCONFIG_MODE_INFO* sourceMode;
    DISPLAYCONFIG_ROTATION rotation;
    // Whole hertz from the path or its target mode; 0 when neither named one.
    UINT32 rate;
};

// Reads the supplied paths into a layout; an error code when they cannot be read or shown.
LONG suppliedLayout(const DisplayState& state, UINT32 pathCount, const DISPLAYCONFIG_PATH_INFO* paths,
                    UINT32 modeCount, const DISPLAYCONFIG_MODE_INFO* modes, bool allowChanges, DisplayLayout& layout)
{
    std::vector<SuppliedSource> sources;
    for (UINT32 p = 0; p < pathCount; ++p) {
        const DISPLAYCONFIG_PATH_INFO& path = paths[p];
        // Inactive paths are ignored; only active ones describe the new layout.
        if (!(path.flags & DISPLAYCONFIG_PATH_ACTIVE))
            continue;
        const std::optional<size_t> adapter = adapterOf(state, path.sourceInfo.adapterId);
        // Both ends of a path must name one known adapter.
        if (!adapter || adapterOf(state, path.targetInfo.adapterId) != adapter)
            return ERROR_INVALID_PARAMETER;
        const std::optional<size_t> source = sourceOf(state, *adapter, path.sourceInfo.id);
        const std::optional<size_t> monitor = monitorOf(state, *adapter, path.targetInfo.id);
        if (!source || !monitor)
            return ERROR_INVALID_PARAMETER;
        // The rotation must be one of the four DISPLAYCONFIG_ROTATION values.
        if (path.targetInfo.rotation < DISPLAYCONFIG_ROTATION_IDENTITY ||
            path.targetInfo.rotation > DISPLAYCONFIG_ROTATION_ROTATE270)
            return ERROR_INVALID_PARAMETER;
        const DISPLAYCONFIG_MODE_INFO* sourceMode = nullptr;
        if (path.sourceInfo.modeInfoIdx != DISPLAYCONFIG_PATH_MODE_IDX_INVALID) {
            if (!modes || path.sourceInfo.modeInfoIdx >= modeCount)
                return ERROR_INVALID_PARAMETER;
            sourceMode = &modes[path.sourceInfo.modeInfoIdx];
            // A referenced source mode must be in range, of source type, and name the path's
            // source on the path's adapter.
            if (sourceMode->infoType != DISPLAYCONFIG_MODE_INFO_TYPE_SOURCE || sourceMode->id != path.sourceInfo.id ||
                adapterOf(state, sourceMode->adapterId) != adapter)
                return ERROR_INVALID_PARAMETER;
        } else if (!allowChanges) {
            return ERROR_INVALID_PARAMETER;
        }
        UINT32 rate = wholeHertz(path.targetInfo.refreshRate);
        if (path.targetInfo.modeInfoIdx != DISPLAYCONFIG_PATH_MODE_IDX_INVALID) {
            if (!modes || path.targetInfo.modeInfoIdx >= modeCount)
                return ERROR_INVALID_PARAMETER;
            const DISPLAYCONFIG_MODE_INFO& target = modes[path.targetInfo.modeInfoIdx];
            if (target.infoType != DISPLAYCONFIG_MODE_INFO_TYPE_TARGET || target.id != path.targetInfo.id ||
                adapterOf(state, target.adapterId) != adapter)
                return ERROR_INVALID_PARAMETER;
            // A target mode's vertical sync rate overrides the path's own refresh rate.
            rate = wholeHertz(target.targetMode.targetVideoSignalInfo.vSyncFreq);
        } else if (!allowChanges && !sourceMode) {
            return ERROR_INVALID_PARAMETER;
        }
        // Paths sharing a source form one clone group; the first path creates it.
        auto group = std::find_if(sources.begin(), sources.end(), [&](const auto& s) { return s.source == *source; });
        if (group == sources.end()) {
            sources.push_back(SuppliedSource{*source, {*monitor}, sourceMode, path.targetInfo.rotation, rate});
            continue;
        }
        // A clone group shares one desktop, turned one way.
        const bool sameMode = !group->sourceMode || !sourceMode ||
                              (group->sourceMode->sourceMode.width == sourceMode->sourceMode.width &&
                               group->sourceMode->sourceMode.height == sourceMode->sourceMode.height &&
                               group->sourceMode->sourceMode.position.x == sourceMode->sourceMode.position.x &&
                               group->sourceMode->sourceMode.position.y == sourceMode->sourceMode.position.y);
        if (!sameMode)
            return ERROR_INVALID_PARAMETER;
        // Clones turned differently get ERROR_GEN_FAILURE rather than an invalid-parameter answer.
        if (group->rotation != path.targetInfo.rotation)
            return ERROR_GEN_FAILURE;
        group->monitors.push_back(*monitor);
        // The first supplied source mode and the first nonzero rate of the group are kept.
        group->sourceMode = group->sourceMode ? group->sourceMode : sourceMode;
        group->rate = group->rate ? group->rate : rate;
    }
    if (sources.empty())
        return ERROR_INVALID_PARAMETER;

    layout.clear();
    // The right edge of the current desktop, where sources the system must place are put.
    int32_t right = 0;
    for (const sim::SourceLayout& entry : state.layout())
        right = std::max<int32_t>(right, entry.settings.x + int32_t(entry.settings.desktopWidth()));
    for (const SuppliedSource& supplied : sources) {
        // A path to a monitor that is no longer connected fails the whole request.
        for (const size_t m : supplied.monitors)
            if (!state.monitors[m].connected)
                return ERROR_GEN_FAILURE;
        const sim::SourceSettings& current = state.sources[supplied.source].current;
        sim::SourceSettings settings;
        settings.attached = true;
        // DISPLAYCONFIG_ROTATION_IDENTITY is 1, so identity maps to the orientation of value 0 and
        // the others follow in order.
        settings.orientation = static_cast<sim::Orientation>(supplied.rotation - 1);
        UINT32 width, height;
        uint32_t bits;
        if (supplied.sourceMode) {
            const DISPLAYCONFIG_SOURCE_MODE& mode = supplied.sourceMode->sourceMode;
            width = mode.width;
            height = mode.height;
            bits = bitsOf(mode.pixelFormat);
            settings.x = mode.position.x;
            settings.y = mode.position.y;
        } else {
            // Left to the system: the current desktop of the source, or the monitor's preferred
            // mode to the right of the desktop.
            sim::SourceSettings start = current;
            // A detached source takes its first monitor's first offered mode at the desktop's
            // right edge, and right advances: with the desktop ending at 1920, a 1280-wide source
            // goes to x = 1920 and a second one to 3200.
            if (!current.attached) {
                const std::vector<sim::DisplayMode>& offered = state.monitors[supplied.monitors.front()].modes;
                if (offered.empty())
                    return ERROR_GEN_FAILURE; // a monitor that accepts no mode cannot be shown
                start.mode = offered.front();
                start.orientation = settings.orientation;
                start.x = right;
                start.y = 0;
                right += int32_t(start.desktopWidth());
            }
            width = start.desktopWidth();
            height = start.desktopHeight();
            bits = start.mode.bitsPerPixel;
            settings.x = start.x;
            settings.y = start.y;
        }
        if (bits == 0)
            return ERROR_INVALID_PARAMETER;
        const uint32_t currentRate = current.attached ? current.mode.refreshHz : 0;
        std::optional<sim::DisplayMode> mode =
            modeFor(state, supplied.monitors, width, height, bits, supplied.rate, settings.orientation, currentRate);
        // With SDC_ALLOW_CHANGES a rate no mode offers is dropped and any rate is tried.
        if (!mode && allowChanges)
            mode = modeFor(state, supplied.monitors, width, height, bits, 0, settings.orientation, currentRate);
        if (!mode)
            return allowChanges ? ERROR_BAD_CONFIGURATION : ERROR_GEN_FAILURE;
        settings.mode = *mode;
        layout.push_back(sim::SourceLayout{supplied.source, settings, supplied.monitors});
    }
    return ERROR_SUCCESS;
}

// Errors in what was asked become ERROR_INVALID_PARAMETER; any other layout error becomes
// ERROR_GEN_FAILURE.
LONG answerFor(sim::LayoutError error)
{
    switch (error) {
    case sim::LayoutError::None: return ERROR_SUCCESS;
    case sim::LayoutError::UnknownSource:
    case sim::LayoutError::UnknownMonitor:
    case sim::LayoutError::SourceTwice:
    case sim::LayoutError::MonitorTwice:
    case sim::LayoutError::MonitorOnOtherAdapter: return ERROR_INVALID_PARAMETER;
    default: return ERROR_GEN_FAILURE;
    }
}

} // namespace

LONG WINAPI SetDisplayConfig(UINT32 pathCount, DISPLAYCONFIG_PATH_INFO* paths, UINT32 modeCount,
                             DISPLAYCONFIG_MODE_INFO* modes, UINT32 flags)
{
    const bool apply = flags & SDC_APPLY;
    const bool validate = flags & SDC_VALIDATE;
    const bool supplied = flags & SDC_USE_SUPPLIED_DISPLAY_CONFIG;
    const UINT32 topology = flags & kTopologies;
    // Exactly one of apply and validate, and exactly one of supplied paths and a topology, must be
    // set.
    if ((flags & ~kKnownFlags) || apply == validate || supplied == (topology != 0))
        return ERROR_INVALID_PARAMETER;
    // Supplied paths need a non-empty array; a topology request must pass no arrays and zero
    // counts.
    if (supplied ? (!paths || pathCount == 0) : (paths || modes || pathCount || modeCount))
        return ERROR_INVALID_PARAMETER;
    // More than one topology bit is rejected unless all four are set: 0x3 gives 0x3 & 0x2 = 0x2
    // and fails.
    if (topology && topology != SDC_USE_DATABASE_CURRENT && (topology & (topology - 1)))
        return ERROR_INVALID_PARAMETER;
    if (supplied && !modes && modeCount)
        return ERROR_INVALID_PARAMETER;

    LONG result = ERROR_SUCCESS;
    // state.apply runs only on the path returning true; errors and validation return before the
    // state is changed.
    displays().update([&](DisplayState& state) {
        DisplayLayout layout;
        if (supplied) {
            result = suppliedLayout(state, pathCount, paths, modeCount, modes, flags & SDC_ALLOW_CHANGES, layout);
            if (result != ERROR_SUCCESS)
                return false;
        } else {
            layout = topologyLayout(state, topology);
        }
        result = layout.empty() ? ERROR_GEN_FAILURE : answerFor(state.check(layout));
        if (result != ERROR_SUCCESS || validate)
            return false;
        // The layout is saved to the display database only when SDC_SAVE_TO_DATABASE is set.
        state.apply(layout, flags & SDC_SAVE_TO_DATABASE);
        return true;
    });
    return result;
}
