#pragma once
// Decimal numbers in the attributes of the colour plug-ins' XML files.
#include <pugixml.hpp>

namespace VMK {

// The attribute's text as a base-10 int; an empty text reads 0. Text that is not a plain decimal
// integer within int range is refused, so that a hand edit never turns into some other value.
bool readDecimalAttribute(const pugi::xml_attribute& attribute, int& value);

} // namespace VMK
