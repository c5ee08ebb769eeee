#pragma once
// An icon or cursor written in a machine description: a square of `size` pixels (1 to 256,
// default 16) in one `color` (#RRGGBB), with an optional hot spot.
#include "sim/ResourceFile.h"

#include <pugixml.hpp>

namespace sim {

ResourceFile::Image describedImage(const pugi::xml_node& node);

} // namespace sim
