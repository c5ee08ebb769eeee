#pragma once
// What the simulated machine shows for one monitor: its source, that source's place and turn,
// and how many monitors show the source.
#include <sim/Displays.h>

#include <optional>
#include <ostream>
#include <string>

namespace test {

struct Shown {
    std::wstring source;
    int32_t x = 0;
    int32_t y = 0;
    sim::Orientation orientation = sim::Orientation::Landscape;
    // Monitors showing the source: more than one is a clone group.
    size_t monitors = 0;

    bool operator==(const Shown&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Shown& shown)
{
    return out << std::string(shown.source.begin(), shown.source.end()) << " at (" << shown.x << ", " << shown.y
               << ") turned " << static_cast<int>(shown.orientation) << " with " << shown.monitors << " monitor(s)";
}

// Where the monitor is on the desktop; none when it is not on it.
inline std::optional<Shown> shownOf(const sim::Displays& displays, const std::wstring& monitor)
{
    const sim::DisplayState state = displays.state();
    const std::optional<size_t> index = state.findMonitor(monitor);
    if (!index || !state.monitors[*index].source)
        return std::nullopt;
    const size_t source = *state.monitors[*index].source;
    const sim::SourceSettings& settings = state.sources[source].current;
    return Shown{state.sources[source].gdiName, settings.x, settings.y, settings.orientation,
                 state.monitorsOn(source).size()};
}

} // namespace test
