// Reading the display configuration: GetDisplayConfigBufferSizes, QueryDisplayConfig and
// DisplayConfigGetDeviceInfo.
#include "DisplayConfigPaths.h"
#include "DisplayModel.h"

#include <sim/Edid.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace win32::display;

// The configuration one query flag asks for; none for anything but exactly one of them.
std::optional<DisplayConfig> configFor(UINT32 flags)
{
    // Each call takes a fresh snapshot of the display state. The flag must equal one of the three
    // values exactly, so a combination such as QDC_ONLY_ACTIVE_PATHS | QDC_DATABASE_CURRENT, or
    // zero, reaches the default and yields no configuration. Only QDC_ALL_PATHS adds the inactive
    // pairings, and only QDC_DATABASE_CURRENT reads the database layout instead of the live one.
    const sim::DisplayState state = displays().state();
    switch (flags) {
    case QDC_ALL_PATHS: return describeLayout(state, state.layout(), true);
    case QDC_ONLY_ACTIVE_PATHS: return describeLayout(state, state.layout(), false);
    case QDC_DATABASE_CURRENT: return describeLayout(state, state.databaseLayout(), false);
    default: return std::nullopt;
    }
}

// The header's size must equal this record's size exactly. The adapter is found by its LUID and
// the source by header.id on that adapter, and a miss at either step gives
// ERROR_INVALID_PARAMETER. The GDI name is cut to fit the field.
LONG sourceName(DISPLAYCONFIG_SOURCE_DEVICE_NAME* request)
{
    if (request->header.size != sizeof(*request))
        return ERROR_INVALID_PARAMETER;
    const sim::DisplayState state = displays().state();
    const std::optional<size_t> adapter = adapterOf(state, request->header.adapterId);
    const std::optional<size_t> source = adapter ? sourceOf(state, *adapter, request->header.id) : std::nullopt;
    if (!source)
        return ERROR_INVALID_PARAMETER;
    copyText(request->viewGdiDeviceName, std::size(request->viewGdiDeviceName), state.sources[*source].gdiName);
    return ERROR_SUCCESS;
}

LONG targetName(DISPLAYCONFIG_TARGET_DEVICE_NAME* request)
{
    if (request->header.size != sizeof(*request))
        return ERROR_INVALID_PARAMETER;
    const sim::DisplayState state = displays().state();
    const std::optional<size_t> adapter = adapterOf(state, request->header.adapterId);
    const std::optional<size_t> index = adapter ? monitorOf(state, *adapter, request->header.id) : std::nullopt;
    if (!index)
        return ERROR_INVALID_PARAMETER;
    const sim::DisplayMonitor& monitor = state.monitors[*index];
    const std::wstring friendly = sim::edid::productName(monitor.edid);
    // All flag bits are cleared first, so bits other than the two set below always read zero.
    request->flags.value = 0;
    request->flags.friendlyNameFromEdid = friendly.empty() ? 0 : 1;
    request->flags.edidIdsValid = monitor.edid.empty() ? 0 : 1;
    request->outputTechnology = static_cast<DISPLAYCONFIG_VIDEO_OUTPUT_TECHNOLOGY>(monitor.outputTechnology);
    // Both ids as they lie in the EDID, read as little-endian words.
    request->edidManufactureId = monitor.edid.empty() ? 0 : UINT16(monitor.edid[8] | monitor.edid[9] << 8);
    request->edidProductCodeId = sim::edid::productCode(monitor.edid);
    // Connectors of one kind on an adapter are counted from 1.
    UINT32 instance = 0;
    // The count runs over the monitors up to and including this one, so the monitor counts itself.
    // If monitors 0, 1 and 2 on one adapter are HDMI, DisplayPort and HDMI, monitor 2 gets
    // instance 2 and monitor 1 gets instance 1.
    for (size_t m = 0; m <= *index; ++m)
        if (state.monitors[m].adapter == monitor.adapter && state.monitors[m].outputTechnology == monitor.outputTechnology)
            ++instance;
    request->connectorInstance = instance;
    copyText(request->monitorFriendlyDeviceName, std::size(request->monitorFriendlyDeviceName), friendly);
    copyText(request->monitorDevicePath, std::size(request->monitorDevicePath), monitorInterfacePath(monitor));
    return ERROR_SUCCESS;
}

// Only the adapter's LUID is needed here; header.id is not read.
LONG adapterName(DISPLAYCONFIG_ADAPTER_NAME* request)
{
    if (request->header.size != sizeof(*request))
        return ERROR_INVALID_PARAMETER;
    const sim::DisplayState state = displays().state();
    const std::optional<size_t> adapter = adapterOf(state, request->header.adapterId);
    if (!adapter)
        return ERROR_INVALID_PARAMETER;
    copyText(request->adapterDevicePath, std::size(request->adapterDevicePath),
             adapterInterfacePath(state.adapters[*adapter]));
    return ERROR_SUCCESS;
}

} // namespace

// Each call builds the configuration again from the current state. If the displays change before
// the matching QueryDisplayConfig, that call can find the buffers sized here too small and answer
// ERROR_INSUFFICIENT_BUFFER.
LONG WINAPI GetDisplayConfigBufferSizes(UINT32 flags, UINT32* pathCount, UINT32* modeCount)
{
    if (!pathCount || !modeCount)
        return ERROR_INVALID_PARAMETER;
    const std::optional<DisplayConfig> config = configFor(flags);
    if (!config)
        return ERROR_INVALID_PARAMETER;
    *pathCount = UINT32(config->paths.size());
    *modeCount = UINT32(config->modes.size());
    return ERROR_SUCCESS;
}

LONG WINAPI QueryDisplayConfig(UINT32 flags, UINT32* pathCount, DISPLAYCONFIG_PATH_INFO* paths, UINT32* modeCount,
                               DISPLAYCONFIG_MODE_INFO* modes, DISPLAYCONFIG_TOPOLOGY_ID* topologyId)
{
    // Both buffers are required even when the caller expects no paths or modes.
    if (!pathCount || !modeCount || !paths || !modes)
        return ERROR_INVALID_PARAMETER;
    // The topology is asked for exactly when the database is.
    if ((flags == QDC_DATABASE_CURRENT) != (topologyId != nullptr))
        return ERROR_INVALID_PARAMETER;
    const std::optional<DisplayConfig> config = configFor(flags);
    if (!config)
        return ERROR_INVALID_PARAMETER;
    // When either buffer is short, nothing is copied and the counts keep the caller's capacities.
    // For example, capacities of 4 paths and 8 modes fail against 5 paths even though the modes
    // fit.
    if (*pathCount < config->paths.size() || *modeCount < config->modes.size())
        return ERROR_INSUFFICIENT_BUFFER;
    std::copy(config->paths.begin(), config->paths.end(), paths);
    std::copy(config->modes.begin(), config->modes.end(), modes);
    *pathCount = UINT32(config->paths.size());
    *modeCount = UINT32(config->modes.size());
    if (topologyId)
        *topologyId = config->topology;
    return ERROR_SUCCESS;
}

// The header is the first member of each of the three records, so the cast reaches the full
// record. Each handler then checks header.size against its own record before reading further.
LONG WINAPI DisplayConfigGetDeviceInfo(DISPLAYCONFIG_DEVICE_INFO_HEADER* request)
{
    if (!request)
        return ERROR_INVALID_PARAMETER;
    switch (request->type) {
    case DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME:
        return sourceName(reinterpret_cast<DISPLAYCONFIG_SOURCE_DEVICE_NAME*>(request));
    case DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_NAME:
        return targetName(reinterpret_cast<DISPLAYCONFIG_TARGET_DEVICE_NAME*>(request));
    case DISPLAYCONFIG_DEVICE_INFO_GET_ADAPTER_NAME:
        return adapterName(reinterpret_cast<DISPLAYCONFIG_ADAPTER_NAME*>(request));
    default: return ERROR_INVALID_PARAMETER;
    }
}
