#pragma once
// The XML of a monitor's partition settings file: root "DPSetings" (spelled so) with the four
// custom zone sets "custom", "custom1", "custom2", "custom3", in that order and each present,
// holding one "grid" per zone with "left", "top", "right", "bottom".
#include "ZoneList.h"

#include <pugixml.hpp>

#include <array>
#include <optional>

namespace VMK {

constexpr int kCustomSets = 4;
using CustomSets = std::array<ZoneList, kCustomSets>;

// The sets a change gave, one per index; an index the change left alone holds none.
using ChangedSets = std::array<std::optional<ZoneList>, kCustomSets>;

void buildSettingsFile(const CustomSets& sets, pugi::xml_document& document);
// The same root with only the changed sets: what a change that waits for its file keeps beside it.
void buildChangedSets(const ChangedSets& sets, pugi::xml_document& document);
// The sets such a document holds; an index whose child is missing holds none.
ChangedSets readChangedSets(const pugi::xml_document& document);

// Whether a parsed document is a settings file at all (its root is "DPSetings").
bool isSettingsFile(const pugi::xml_document& document);

// The zones of one set: every value clamped to 0..1 (a missing one reads 0), and only zones with
// right > left and bottom > top kept; each one dropped is traced.
ZoneList readCustomSet(const pugi::xml_document& document, int index);

} // namespace VMK
