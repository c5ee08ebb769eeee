#pragma once
// Reads the <displays> section of a machine description into the machine's display state.
#include "sim/DisplayState.h"

#include <pugixml.hpp>

namespace sim {

class DisplayDescription {
public:
    // A missing section gives a machine without adapters. Throws std::runtime_error, naming
    // the element, when the section is malformed.
    static DisplayState read(pugi::xml_node displays);
};

} // namespace sim
