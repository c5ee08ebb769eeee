#pragma once
// One mode of a display signal: the size the monitor receives (before any rotation of the
// desktop), its refresh rate and the colour depth of the desktop.
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct DisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshHz = 0;
    uint32_t bitsPerPixel = 32;

    bool operator==(const DisplayMode&) const = default;
};

// Reads a mode list such as "3840x2160@60 2560x1440@60,144 1920x1080x16@60": blank-separated
// entries WIDTHxHEIGHT[xBITS]@RATE[,RATE...]. Throws std::runtime_error on malformed text.
std::vector<DisplayMode> parseDisplayModes(const std::string& text);
// One entry in the same form ("1920x1080@60", with "x16" only for a depth other than 32).
std::string formatDisplayMode(const DisplayMode& mode);

} // namespace sim
