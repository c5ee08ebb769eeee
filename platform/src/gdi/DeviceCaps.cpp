// GetDeviceCaps for display device contexts.
#include <windows.h>

#include "display/DeviceContexts.h"
#include "display/DisplayModel.h"

#include <sim/ProcessSettings.h>

namespace {

constexpr int kUnscaledDpi = 96;

bool processIsDpiAware()
{
    // A process with no awareness setting counts as unaware.
    return sim::Machine::current().component<sim::ProcessSettings>().dpiAwareness().value_or(0) != 0;
}

} // namespace

int WINAPI GetDeviceCaps(HDC dc, int index)
{
    const std::optional<win32::display::DeviceContext> context = win32::display::deviceContext(dc);
    if (!context) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const sim::DisplayState state = win32::display::displays().state();
    const std::optional<size_t> source =
        context->gdiName.empty() ? state.primarySource() : state.findSource(context->gdiName);
    // An unknown or detached source answers 0 without setting an error.
    if (!source || !state.sources[*source].current.attached)
        return 0;
    const sim::SourceSettings& settings = state.sources[*source].current;
    // A process that is not DPI-aware sees 96 DPI and a desktop scaled to match.
    // The system DPI: LOGPIXELSX of every display, whatever a monitor's own scaling.
    const int physicalDpi = static_cast<int>(state.dpi);
    const int dpi = processIsDpiAware() ? physicalDpi : kUnscaledDpi;
    // Scales physical pixels to what this process sees. For an unaware process, 2880 pixels at 144
    // DPI give 2880 * 96 / 144 = 1920; for an aware one they stay 2880.
    const auto logical = [&](uint32_t pixels) { return static_cast<int>(pixels * dpi / physicalDpi); };
    switch (index) {
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZRES:
        return logical(settings.desktopWidth());
    case VERTRES:
        return logical(settings.desktopHeight());
    // The desktop sizes are always physical pixels, whatever the process's awareness.
    case DESKTOPHORZRES:
        return static_cast<int>(settings.desktopWidth());
    case DESKTOPVERTRES:
        return static_cast<int>(settings.desktopHeight());
    case BITSPIXEL:
        // Bits per pixel and refresh rate come straight from the current display mode.
        return static_cast<int>(settings.mode.bitsPerPixel);
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1; // more than 256 colours
    case LOGPIXELSX:
    case LOGPIXELSY:
        return dpi;
    case VREFRESH:
        return static_cast<int>(settings.mode.refreshHz);
    // Any other index answers 0.
    default:
        return 0;
    }
}
