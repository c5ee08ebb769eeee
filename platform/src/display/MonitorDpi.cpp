// GetDpiForMonitor: a monitor's DPI as the calling process may see it.
#include <shellscalingapi.h>

#include "DisplayModel.h"
#include "Scaling.h"

namespace {

using namespace win32::display;

constexpr double kCentimetresPerInch = 2.54;
// Where the EDID's base block gives the screen's size in centimetres.
constexpr size_t kEdidWidthCm = 21;
constexpr size_t kEdidHeightCm = 22;

// The physical pixel density of a source from its first monitor's EDID; the effective DPI when
// the monitor does not give its size (a projector's EDID leaves it zero).
POINT physicalDpi(const sim::DisplayState& state, size_t source)
{
    const UINT effective = state.dpiOf(source);
    const std::vector<size_t> shown = state.monitorsOn(source);
    if (shown.empty())
        return POINT{LONG(effective), LONG(effective)};
    const std::vector<uint8_t>& edid = state.monitors[shown.front()].edid;
    if (edid.size() <= kEdidHeightCm || edid[kEdidWidthCm] == 0 || edid[kEdidHeightCm] == 0)
        return POINT{LONG(effective), LONG(effective)};
    const sim::SourceSettings& settings = state.sources[source].current;
    // The panel's size is given unrotated; a quarter turn swaps it like the desktop size.
    const double widthCm = settings.rotatedQuarter() ? edid[kEdidHeightCm] : edid[kEdidWidthCm];
    const double heightCm = settings.rotatedQuarter() ? edid[kEdidWidthCm] : edid[kEdidHeightCm];
    return POINT{LONG(settings.desktopWidth() * kCentimetresPerInch / widthCm + 0.5),
                 LONG(settings.desktopHeight() * kCentimetresPerInch / heightCm + 0.5)};
}

} // namespace

HRESULT WINAPI GetDpiForMonitor(HMONITOR monitor, MONITOR_DPI_TYPE type, UINT* dpiX, UINT* dpiY)
{
    if (!dpiX || !dpiY || type < MDT_EFFECTIVE_DPI || type > MDT_RAW_DPI)
        return E_INVALIDARG;
    const sim::DisplayState state = displays().state();
    const std::optional<size_t> source = sourceOfHandle(state, monitor);
    if (!source)
        return E_INVALIDARG;
    const Awareness awareness = ownAwareness();
    if (type == MDT_EFFECTIVE_DPI || awareness != Awareness::PerMonitor) {
        // Windows answers the effective DPI square, and virtualises every kind for a process
        // that is not per-monitor aware.
        *dpiX = *dpiY = dpiSeenBy(awareness, state, *source);
        return S_OK;
    }
    const POINT physical = physicalDpi(state, *source);
    *dpiX = UINT(physical.x);
    *dpiY = UINT(physical.y);
    return S_OK;
}
