/*
 * Reads the mouse speed, wheel lines and double-click time from the machine description's input
 * element. A missing attribute gets a default, and one out of range throws.
 */
#include "sim/InputSettings.h"

#include <stdexcept>
#include <string>

namespace sim {
namespace {

uint32_t setting(const pugi::xml_node& input, const char* name, uint32_t fallback, uint32_t lowest, uint32_t highest)
{
    const pugi::xml_attribute attribute = input.attribute(name);
    if (!attribute)
        return fallback;
    // Text that does not parse as a number comes back as 0 here, which fails the mouse-speed and
    // double-click checks but passes as wheel-lines.
    const unsigned long long value = attribute.as_ullong(0);
    if (value < lowest || value > highest)
        throw std::runtime_error(std::string("machine description: input ") + name + " \"" + attribute.value() +
                                 "\" lies outside " + std::to_string(lowest) + " to " + std::to_string(highest));
    return static_cast<uint32_t>(value);
}

} // namespace

InputSettings::InputSettings(Machine& machine)
{
    const pugi::xml_node input = machine.description().child("input");
    mouseSpeed_ = setting(input, "mouse-speed", 10, 1, 20);
    wheelLines_ = setting(input, "wheel-lines", 3, 0, 0xFFFFFFFFu);
    doubleClickMs_ = setting(input, "double-click-ms", 500, 1, 5000);
}

} // namespace sim
