/*
 * Turns a monitor's four custom zone sets into the settings XML and back, using pugixml. Writing
 * builds one element per set under the root, with one grid per zone holding its four fractions.
 * Reading finds a set's element by name, clamps each fraction into 0..1 and keeps only zones with
 * positive width and height. customSetIndex maps element names back to set indices, the inverse of
 * the naming used when writing.
 */
#include "DPSettingsFile.h"

#include <FrameworkTrace.h>

#include <string>

namespace VMK {

namespace {

constexpr const char* kRoot = "DPSetings";

// Set 0 is "custom" and set 2 is "custom2"; there is no range check here.
std::string setName(int index)
{
    return index == 0 ? std::string("custom") : "custom" + std::to_string(index);
}

float fraction(const pugi::xml_node& grid, const char* name)
{
    // A missing or non-numeric attribute reads 0; out-of-range values are clamped, so 1.3 becomes
    // 1 and -0.2 becomes 0.
    const float value = grid.attribute(name).as_float(0.0f);
    // NaN passes through and then fails the ordering test below.
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

} // namespace

pugi::xml_node appendCustomSet(pugi::xml_node parent, int index, const ZoneList& zones)
{
    // A new child is appended, so calling this twice on one parent gives two elements of the same
    // name.
    pugi::xml_node set = parent.append_child(setName(index).c_str());
    for (const ZoneRect& zone : zones) {
        pugi::xml_node grid = set.append_child("grid");
        grid.append_attribute("left") = zone.left;
        grid.append_attribute("top") = zone.top;
        grid.append_attribute("right") = zone.right;
        grid.append_attribute("bottom") = zone.bottom;
    }
    return set;
}

void buildSettingsFile(const CustomSets& sets, pugi::xml_document& document)
{
    // The reset drops earlier content, so the document holds only this root.
    document.reset();
    pugi::xml_node root = document.append_child(kRoot);
    // All four sets are written even when empty; an empty set becomes an element with no grid
    // children.
    for (int index = 0; index < kCustomSets; ++index)
        appendCustomSet(root, index, sets[static_cast<size_t>(index)]);
}

bool isSettingsFile(const pugi::xml_document& document)
{
    // Only the root element's name is checked.
    return static_cast<bool>(document.child(kRoot));
}

ZoneList readSetElement(const pugi::xml_node& set)
{
    ZoneList zones;
    for (const pugi::xml_node& grid : set.children("grid")) {
        const ZoneRect zone{fraction(grid, "left"), fraction(grid, "top"), fraction(grid, "right"),
                            fraction(grid, "bottom")};
        // The test is strict, so a zero-width zone is dropped, such as left = right = 0.5, or both
        // values clamped to 1.
        if (zone.right > zone.left && zone.bottom > zone.top)
            zones.push_back(zone);
        else
            traceInfo(L"Invalid Rect in DPSettings.\n");
    }
    return zones;
}

ZoneList readCustomSet(const pugi::xml_document& document, int index)
{
    // A missing root or set gives a null node, whose children are empty, so the list comes back
    // empty.
    return readSetElement(document.child(kRoot).child(setName(index).c_str()));
}

int customSetIndex(const char* name)
{
    // The search covers the four names, so "custom0" gives -1 because set 0 is named "custom".
    for (int index = 0; index < kCustomSets; ++index)
        if (setName(index) == name)
            return index;
    return -1;
}

} // namespace VMK
