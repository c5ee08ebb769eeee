#pragma once
// What the machine-description sections of the simulated vendor libraries share: "omit", the
// entry points the module lacks (names separated by spaces), and <fail function="..."> children,
// each making one entry point fail. A name the library does not know is an error naming the
// section, never silently ignored.
#include <pugixml.hpp>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sim {

using KnownEntryPoint = std::function<bool(const std::string&)>;

std::set<std::string> omittedEntryPoints(pugi::xml_node section, const KnownEntryPoint& known);
// Each <fail> child with its entry point's name, in document order.
std::vector<std::pair<std::string, pugi::xml_node>> failingEntryPoints(pugi::xml_node section,
                                                                       const KnownEntryPoint& known);

} // namespace sim
