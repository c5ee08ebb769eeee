#pragma once
// A display source ("\\.\DISPLAYn"): one desktop region of an adapter, shown on every monitor
// attached to it (more than one: a clone group).
#include "sim/DisplayMode.h"

#include <array>
#include <cstdint>
#include <string>

namespace sim {

// Degrees of desktop rotation in quarter turns, the values Windows' DMDO_* constants have.
enum class Orientation : uint32_t { Landscape = 0, Portrait = 1, LandscapeFlipped = 2, PortraitFlipped = 3 };

// How a source shows the desktop; the machine keeps the current settings and those saved for
// the next start (the registry settings).
struct SourceSettings {
    // Part of the desktop.
    bool attached = false;
    // Top-left corner in virtual-screen pixels; the source at (0, 0) is the primary one.
    int32_t x = 0;
    int32_t y = 0;
    // The signal sent to the monitors, before rotation.
    DisplayMode mode;
    Orientation orientation = Orientation::Landscape;

    bool rotatedQuarter() const noexcept
    {
        return orientation == Orientation::Portrait || orientation == Orientation::PortraitFlipped;
    }
    // The desktop size of the source: the mode's, swapped for a quarter rotation.
    uint32_t desktopWidth() const noexcept { return rotatedQuarter() ? mode.height : mode.width; }
    uint32_t desktopHeight() const noexcept { return rotatedQuarter() ? mode.width : mode.height; }
    bool operator==(const SourceSettings&) const = default;
};

using GammaRamp = std::array<uint16_t, 3 * 256>;
// Entry i of each channel is i * 257: the ramp that changes nothing.
GammaRamp identityGammaRamp();

struct DisplaySource {
    // Index of the adapter in the machine's adapter list.
    size_t adapter = 0;
    // The source's number on its adapter (the display-configuration API's source id).
    uint32_t id = 0;
    // "\\.\DISPLAY1" ...
    std::wstring gdiName;
    SourceSettings current;
    SourceSettings saved;
    // The gamma ramp loaded into the source's output (red, green, blue, 256 entries each).
    GammaRamp gamma = identityGammaRamp();
};

} // namespace sim
