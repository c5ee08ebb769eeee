#pragma once
// Whole numbers in a machine description. The description is written by hand, so text that is
// not a number, or a number out of range, is an error naming the element and the attribute,
// never a silent zero or a value cut to fit.
#include <pugixml.hpp>

#include <cstdint>
#include <string>

namespace sim {

// The largest side of a described screen or display mode: a desktop of such still fits GDI's
// 16-bit coordinates.
inline constexpr uint32_t kMaxDescribedSide = 32767;
// The scalings a description may give: those Windows offers lie well inside, and zero would
// divide by zero.
inline constexpr uint32_t kMinDescribedDpi = 48;
inline constexpr uint32_t kMaxDescribedDpi = 960;

// Throws std::runtime_error saying what is wrong with the description's <element>.
[[noreturn]] void malformedElement(const std::string& element, const std::string& what);

// Decimal, or hexadecimal after "0x". A missing or empty attribute gives `fallback`.
uint32_t unsignedAttribute(pugi::xml_node node, const char* name, uint32_t fallback, uint32_t minimum,
                           uint32_t maximum);
// Hexadecimal digits, with or without "0x".
uint32_t hexAttribute(pugi::xml_node node, const char* name, uint32_t fallback, uint32_t maximum);
// Decimal with an optional sign, within [minimum, maximum].
int32_t signedAttribute(pugi::xml_node node, const char* name, int32_t fallback, int32_t minimum, int32_t maximum);

} // namespace sim
