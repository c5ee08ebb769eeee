#pragma once
// Whole numbers in a machine description. The description is written by hand, so text that is
// not a number, or a number out of range, is an error naming the element and the attribute,
// never a silent zero or a value cut to fit.
#include <pugixml.hpp>

#include <cstdint>

namespace sim {

// Decimal, or hexadecimal after "0x". A missing or empty attribute gives `fallback`.
uint32_t unsignedAttribute(pugi::xml_node node, const char* name, uint32_t fallback, uint32_t minimum,
                           uint32_t maximum);
// Hexadecimal digits, with or without "0x".
uint32_t hexAttribute(pugi::xml_node node, const char* name, uint32_t fallback, uint32_t maximum);
// Decimal with an optional sign, within [minimum, maximum].
int32_t signedAttribute(pugi::xml_node node, const char* name, int32_t fallback, int32_t minimum, int32_t maximum);

} // namespace sim
