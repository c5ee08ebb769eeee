#pragma once
// Reads the <displays> section of a machine description into the machine's display state.
#include "sim/DisplayState.h"
#include "sim/Displays.h"

#include <vector>

#include <pugixml.hpp>

namespace sim {

class DisplayDescription {
public:
    // A missing section gives a machine without adapters. Throws std::runtime_error, naming
    // the element, when the section is malformed.
    static DisplayState read(pugi::xml_node displays);
    // The monitors' <unplugged> elements as plug events in time order; `state` is what read()
    // made of the same section.
    static std::vector<PlugEvent> readPlugSchedule(pugi::xml_node displays, const DisplayState& state);
};

} // namespace sim
