// Display modes: EnumDisplaySettings(Ex) and ChangeDisplaySettings(Ex).
#include "DisplayModel.h"

#include <sim/Text.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace win32::display;
using sim::DisplayMode;
using sim::DisplayState;
using sim::Orientation;
using sim::SourceSettings;

// Every DEVMODE filled here claims these fields, whichever mode number was asked for.
constexpr DWORD kReportedFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS |
                                  DM_DISPLAYFREQUENCY | DM_POSITION | DM_DISPLAYORIENTATION | DM_DISPLAYFIXEDOUTPUT;
// Any flag bit outside this set makes ChangeDisplaySettingsEx answer DISP_CHANGE_BADFLAGS.
constexpr DWORD kKnownChangeFlags = CDS_UPDATEREGISTRY | CDS_TEST | CDS_FULLSCREEN | CDS_GLOBAL | CDS_SET_PRIMARY |
                                    CDS_NORESET | CDS_RESET | CDS_RESET_EX;

// What one EnumDisplaySettings answer holds, before it is written into a DEVMODE.
struct ModeReport {
    // Copied into dmDeviceName: the adapter's description, not the source's device name.
    std::wstring adapterName;
    SourceSettings settings;
};

// ENUM_CURRENT_SETTINGS needs an attached source, and ENUM_REGISTRY_SETTINGS needs a saved mode
// with a nonzero width. Any other number indexes the source's mode list. The report starts from
// the current settings, so a listed mode keeps the current position and, without EDS_ROTATEDMODE,
// the current orientation.
std::optional<ModeReport> findSettings(LPCWSTR deviceName, DWORD modeNumber, DWORD flags)
{
    const DisplayState state = displays().state();
    const std::optional<size_t> source = sourceNamed(state, deviceName);
    if (!source)
        return std::nullopt;
    const sim::DisplaySource& record = state.sources[*source];
    ModeReport report{state.adapters[record.adapter].description, record.current};
    if (modeNumber == ENUM_CURRENT_SETTINGS) {
        if (!record.current.attached)
            return std::nullopt;
        return report;
    }
    if (modeNumber == ENUM_REGISTRY_SETTINGS) {
        if (record.saved.mode.width == 0)
            return std::nullopt;
        report.settings = record.saved;
        return report;
    }
    // The mode list; in the current orientation unless every orientation is asked for.
    const std::vector<DisplayMode> modes = state.modesOf(*source);
    // With EDS_ROTATEDMODE each mode appears four times, once per orientation. With 3 modes,
    // numbers 0 to 11 are valid, and number 7 gives mode 1 in orientation 3. Without the flag,
    // number 7 is out of range.
    const size_t orientations = (flags & EDS_ROTATEDMODE) ? 4 : 1;
    if (modeNumber >= modes.size() * orientations)
        return std::nullopt;
    report.settings.mode = modes[modeNumber / orientations];
    if (orientations == 4)
        report.settings.orientation = static_cast<Orientation>(modeNumber % 4);
    return report;
}

template <class DevMode>
void fillDevMode(DevMode* devMode, const ModeReport& report)
{
    // The structure is zeroed first, so every field not set below reads zero.
    std::memset(devMode, 0, sizeof(DevMode));
    copyText(devMode->dmDeviceName, std::size(devMode->dmDeviceName), report.adapterName);
    devMode->dmSpecVersion = DM_SPECVERSION;
    devMode->dmSize = sizeof(DevMode);
    devMode->dmFields = kReportedFields;
    devMode->dmPosition = POINTL{report.settings.x, report.settings.y};
    devMode->dmDisplayOrientation = static_cast<DWORD>(report.settings.orientation);
    devMode->dmDisplayFixedOutput = DMDFO_DEFAULT;
    devMode->dmBitsPerPel = report.settings.mode.bitsPerPixel;
    // The reported width and height are the desktop's, which are swapped against the mode's under
    // a quarter turn.
    devMode->dmPelsWidth = report.settings.desktopWidth();
    devMode->dmPelsHeight = report.settings.desktopHeight();
    devMode->dmDisplayFrequency = report.settings.mode.refreshHz;
}

// The mode a source can show for the asked fields; unasked fields keep the current values,
// and a rate left open keeps the current one where it can, else takes the highest.
std::optional<DisplayMode> chooseMode(const DisplayState& state, size_t source, const SourceSettings& current,
                                      const DEVMODEW& request, Orientation orientation)
{
    // Requested sizes are desktop sizes. For a 1920x1080 landscape source asked for portrait with
    // no size, the first swap gives a 1080x1920 desktop and the second turns it back to the
    // 1920x1080 mode, so the mode stays and the desktop turns. Asking for 1080x1920 in portrait
    // skips the first swap and ends at the same mode.
    const bool quarter = orientation == Orientation::Portrait || orientation == Orientation::PortraitFlipped;
    uint32_t width = current.desktopWidth(), height = current.desktopHeight();
    if (request.dmFields & DM_PELSWIDTH)
        width = request.dmPelsWidth;
    if (request.dmFields & DM_PELSHEIGHT)
        height = request.dmPelsHeight;
    if (current.rotatedQuarter() != quarter && !(request.dmFields & (DM_PELSWIDTH | DM_PELSHEIGHT)))
        std::swap(width, height);
    if (quarter)
        std::swap(width, height);
    const uint32_t bits = (request.dmFields & DM_BITSPERPEL) ? request.dmBitsPerPel : current.mode.bitsPerPixel;
    // 0 and 1 ask for the hardware's default rate.
    const bool rateAsked = (request.dmFields & DM_DISPLAYFREQUENCY) && request.dmDisplayFrequency > 1;
    std::optional<DisplayMode> chosen;
    for (const DisplayMode& mode : state.modesOf(source)) {
        if (mode.width != width || mode.height != height || mode.bitsPerPixel != bits)
            continue;
        if (rateAsked) {
            if (mode.refreshHz == request.dmDisplayFrequency)
                return mode;
            continue;
        }
        // Without an asked rate, a match at the current rate wins at once; otherwise the highest
        // rate among the matches is kept. With 60 and 144 Hz on offer and 75 Hz current, 144 Hz is
        // chosen.
        if (mode.refreshHz == current.mode.refreshHz)
            return mode;
        if (!chosen || mode.refreshHz > chosen->refreshHz)
            chosen = mode;
    }
    return chosen;
}

// The settings the registry holds, shown (ChangeDisplaySettings without a mode).
LONG applyRegistrySettings()
{
    // Every source whose saved settings are attached and that has listed monitors joins the layout
    // with its saved settings. If the layout fails the check, nothing is applied and the answer is
    // DISP_CHANGE_FAILED.
    LONG result = DISP_CHANGE_SUCCESSFUL;
    displays().update([&](DisplayState& state) {
        sim::DisplayLayout layout;
        for (size_t s = 0; s < state.sources.size(); ++s) {
            if (!state.sources[s].saved.attached)
                continue;
            const std::vector<size_t> monitors = state.monitorsListedUnder(s);
            if (!monitors.empty())
                layout.push_back(sim::SourceLayout{s, state.sources[s].saved, monitors});
        }
        if (state.check(layout) != sim::LayoutError::None) {
            result = DISP_CHANGE_FAILED;
            return false;
        }
        state.apply(layout, false);
        return true;
    });
    return result;
}

// Overlap, a missing primary and an empty layout all count as bad parameters; any error not named
// here is a plain failure.
LONG dispChangeAnswerFor(sim::LayoutError error)
{
    switch (error) {
    case sim::LayoutError::None: return DISP_CHANGE_SUCCESSFUL;
    case sim::LayoutError::UnsupportedMode: return DISP_CHANGE_BADMODE;
    case sim::LayoutError::Overlap:
    case sim::LayoutError::NoPrimary:
    case sim::LayoutError::Empty: return DISP_CHANGE_BADPARAM;
    default: return DISP_CHANGE_FAILED;
    }
}

// Moves the sources that touched the changed source's right or bottom edge along with it.
void keepNeighbours(sim::DisplayLayout& layout, size_t changed, const RECT& before, const RECT& after)
{
    // A source at or right of the old right edge moves by the change in width; otherwise, one at
    // or below the old bottom edge moves by the change in height. If a source at x 0 widens from
    // 1920 to 2560, one at x 1920 moves to 2560, while sources to the left and above stay.
    for (sim::SourceLayout& entry : layout) {
        if (entry.source == changed)
            continue;
        if (entry.settings.x >= before.right)
            entry.settings.x += after.right - before.right;
        else if (entry.settings.y >= before.bottom)
            entry.settings.y += after.bottom - before.bottom;
    }
}

// Works on a copy of the live layout: it detaches, adds or alters the named source's entry and
// checks the result. Only then does it apply the layout and, when asked, update the saved
// settings. Every failure returns before the state is changed.
LONG changeSettings(LPCWSTR deviceName, const DEVMODEW& request, DWORD flags)
{
    LONG result = DISP_CHANGE_SUCCESSFUL;
    displays().update([&](DisplayState& state) {
        const std::optional<size_t> source = sourceNamed(state, deviceName);
        if (!source) {
            result = DISP_CHANGE_BADPARAM;
            return false;
        }
        sim::DisplayLayout layout = state.layout();
        auto entry = std::find_if(layout.begin(), layout.end(), [&](const auto& e) { return e.source == *source; });
        // Detaching needs both sizes given and both zero; a zero width with no height field goes
        // on to mode selection.
        const bool detach = (request.dmFields & DM_PELSWIDTH) && (request.dmFields & DM_PELSHEIGHT) &&
                            request.dmPelsWidth == 0 && request.dmPelsHeight == 0;
        if (detach) {
            if (entry != layout.end())
                layout.erase(entry);
        } else {
            if (entry == layout.end()) {
                // A source outside the desktop joins it with the idle monitor listed under it.
                const std::vector<size_t> monitors = state.monitorsListedUnder(*source);
                if (monitors.empty()) {
                    result = DISP_CHANGE_FAILED;
                    return false;
                }
                // The joining source starts from its saved settings. Without a saved mode, it
                // takes the first mode of its first listed monitor.
                sim::SourceSettings start = state.sources[*source].saved;
                start.attached = true;
                if (start.mode.width == 0) {
                    const std::vector<DisplayMode>& offered = state.monitors[monitors.front()].modes;
                    if (offered.empty()) {
                        result = DISP_CHANGE_BADMODE; // a monitor that accepts no mode cannot be shown
                        return false;
                    }
                    start.mode = offered.front();
                }
                layout.push_back(sim::SourceLayout{*source, start, monitors});
                entry = layout.end() - 1;
            }
            SourceSettings& settings = entry->settings;
            const RECT before = desktopRect(settings);
            Orientation orientation = settings.orientation;
            if (request.dmFields & DM_DISPLAYORIENTATION) {
                // Orientation values above DMDO_270 are rejected as a bad mode rather than
                // wrapped.
                if (request.dmDisplayOrientation > DMDO_270) {
                    result = DISP_CHANGE_BADMODE;
                    return false;
                }
                orientation = static_cast<Orientation>(request.dmDisplayOrientation);
            }
            const std::optional<DisplayMode> mode = chooseMode(state, *source, settings, request, orientation);
            if (!mode) {
                result = DISP_CHANGE_BADMODE;
                return false;
            }
            settings.mode = *mode;
            settings.orientation = orientation;
            // A new primary source goes to (0, 0) and the rest of the desktop moves with it.
            if ((request.dmFields & DM_POSITION) && !(flags & CDS_SET_PRIMARY)) {
                settings.x = request.dmPosition.x;
                settings.y = request.dmPosition.y;
            } else {
                // Without an explicit position, or when the source becomes primary, the source
                // keeps its place and its neighbours follow its new edges.
                keepNeighbours(layout, *source, before, desktopRect(settings));
            }
            // Every entry, this one included, shifts by this source's old origin. With this source
            // at (1920, 0) and another at (0, 0), they end at (0, 0) and (-1920, 0).
            if (flags & CDS_SET_PRIMARY) {
                const int32_t dx = settings.x, dy = settings.y;
                for (sim::SourceLayout& other : layout) {
                    other.settings.x -= dx;
                    other.settings.y -= dy;
                }
            }
        }
        // The layout is checked before anything changes; CDS_TEST stops here with the check's
        // answer.
        result = dispChangeAnswerFor(state.check(layout));
        if (result != DISP_CHANGE_SUCCESSFUL || (flags & CDS_TEST))
            return false;
        // The state before the change, kept to tell which sources the change touched.
        const DisplayState before = state;
        if (!(flags & CDS_NORESET))
            state.apply(layout, false);
        // The planned state is worked out from the earlier state rather than taken from the live
        // one. So with CDS_NORESET, where nothing was applied, the saved settings still take the
        // change. Only sources whose current settings differ in the plan are saved.
        if (flags & CDS_UPDATEREGISTRY) {
            // The registry takes the new settings of every source the change touched.
            DisplayState planned = before;
            planned.apply(layout, false);
            for (size_t s = 0; s < state.sources.size(); ++s)
                if (!(planned.sources[s].current == before.sources[s].current))
                    state.sources[s].saved = planned.sources[s].current;
        }
        return true;
    });
    return result;
}

} // namespace

BOOL WINAPI EnumDisplaySettingsExW(LPCWSTR deviceName, DWORD modeNumber, DEVMODEW* devMode, DWORD flags)
{
    if (!devMode)
        return FALSE;
    const std::optional<ModeReport> report = findSettings(deviceName, modeNumber, flags);
    if (!report)
        return FALSE;
    fillDevMode(devMode, *report);
    return TRUE;
}

BOOL WINAPI EnumDisplaySettingsExA(LPCSTR deviceName, DWORD modeNumber, DEVMODEA* devMode, DWORD flags)
{
    if (!devMode)
        return FALSE;
    // The narrow name is converted from UTF-8 and a null name stays null; both null and empty
    // reach sourceNamed as the primary source.
    const std::wstring name = deviceName ? sim::fromUtf8(deviceName) : L"";
    const std::optional<ModeReport> report = findSettings(deviceName ? name.c_str() : nullptr, modeNumber, flags);
    if (!report)
        return FALSE;
    fillDevMode(devMode, *report);
    return TRUE;
}

BOOL WINAPI EnumDisplaySettingsW(LPCWSTR deviceName, DWORD modeNumber, DEVMODEW* devMode)
{
    return EnumDisplaySettingsExW(deviceName, modeNumber, devMode, 0);
}

BOOL WINAPI EnumDisplaySettingsA(LPCSTR deviceName, DWORD modeNumber, DEVMODEA* devMode)
{
    return EnumDisplaySettingsExA(deviceName, modeNumber, devMode, 0);
}

LONG WINAPI ChangeDisplaySettingsExW(LPCWSTR deviceName, DEVMODEW* devMode, HWND window, DWORD flags, LPVOID parameter)
{
    // A window or parameter argument is never accepted.
    if (window || parameter)
        return DISP_CHANGE_BADPARAM;
    // CDS_NORESET and CDS_GLOBAL are only valid together with CDS_UPDATEREGISTRY, so CDS_NORESET
    // alone gives DISP_CHANGE_BADFLAGS.
    if ((flags & ~kKnownChangeFlags) || ((flags & (CDS_NORESET | CDS_GLOBAL)) && !(flags & CDS_UPDATEREGISTRY)))
        return DISP_CHANGE_BADFLAGS;
    // Without a mode, the saved settings are shown; with CDS_TEST, the answer is success without
    // checking them.
    if (!devMode)
        return (flags & CDS_TEST) ? DISP_CHANGE_SUCCESSFUL : applyRegistrySettings();
    return changeSettings(deviceName, *devMode, flags);
}

// A null device name here selects the primary source.
LONG WINAPI ChangeDisplaySettingsW(DEVMODEW* devMode, DWORD flags)
{
    return ChangeDisplaySettingsExW(nullptr, devMode, nullptr, flags, nullptr);
}
