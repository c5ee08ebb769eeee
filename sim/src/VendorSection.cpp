/*
 * Reads the two parts of a vendor library's description section that name entry points: the
 * space-separated omit list and the fail children. Both check each name with the caller's
 * predicate and report an unknown one through malformedElement with the section's name.
 */
#include "VendorSection.h"

#include "DescriptionNumber.h"

#include <sstream>
#include <stdexcept>

namespace sim {
namespace {

} // namespace

std::set<std::string> omittedEntryPoints(pugi::xml_node section, const KnownEntryPoint& known)
{
    std::set<std::string> omitted;
    std::istringstream names(section.attribute("omit").as_string());
    // Extraction with >> splits on any whitespace and skips runs of it, so extra spaces are
    // harmless; a name listed twice is kept once by the set.
    for (std::string name; names >> name;) {
        if (!known(name))
            malformedElement(section.name(), "omit: unknown entry point \"" + name + "\"");
        omitted.insert(name);
    }
    return omitted;
}

std::vector<std::pair<std::string, pugi::xml_node>> failingEntryPoints(pugi::xml_node section,
                                                                       const KnownEntryPoint& known)
{
    std::vector<std::pair<std::string, pugi::xml_node>> failing;
    for (pugi::xml_node failure : section.children("fail")) {
        const std::string name = failure.attribute("function").as_string();
        if (!known(name))
            malformedElement(section.name(), "fail: unknown function \"" + name + "\"");
        // Unlike omissions, a function failed twice yields two entries, each with its own element.
        failing.emplace_back(name, failure);
    }
    return failing;
}

} // namespace sim
