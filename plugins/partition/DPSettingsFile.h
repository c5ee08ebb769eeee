#pragma once
// The XML of a monitor's partition settings file: root "DPSetings" (spelled so) with the four
// custom zone sets "custom", "custom1", "custom2", "custom3", in that order and each present,
// holding one "grid" per zone with "left", "top", "right", "bottom".
#include "ZoneList.h"

#include <pugixml.hpp>

#include <array>

namespace VMK {

constexpr int kCustomSets = 4;
using CustomSets = std::array<ZoneList, kCustomSets>;

void buildSettingsFile(const CustomSets& sets, pugi::xml_document& document);

// Whether a parsed document is a settings file at all (its root is "DPSetings").
bool isSettingsFile(const pugi::xml_document& document);

// The zones of one set: every value clamped to 0..1 (a missing one reads 0), and only zones with
// right > left and bottom > top kept; each one dropped is traced.
ZoneList readCustomSet(const pugi::xml_document& document, int index);

// One set's element as the file holds it ("custom" for set 0, "custom1" ...), appended to
// `parent`: the form in which a change of the set waits for the file, too.
pugi::xml_node appendCustomSet(pugi::xml_node parent, int index, const ZoneList& zones);
// The zones of a set's element, read as the file's are.
ZoneList readSetElement(const pugi::xml_node& set);
// The set a child of the root names; -1 for any other name.
int customSetIndex(const char* name);

} // namespace VMK
