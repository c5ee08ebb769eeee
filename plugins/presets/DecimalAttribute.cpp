/*
 * Turns an attribute's text into an int: an empty text yields 0, only an optional sign followed by
 * digits is parsed, and a number outside int range is refused.
 */
#include "DecimalAttribute.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace VMK {

bool readDecimalAttribute(const pugi::xml_attribute& attribute, int& value)
{
    const char* text = attribute.value();
    if (*text == '\0') {
        value = 0;
        return true;
    }
    const char* digits = (*text == '-' || *text == '+') ? text + 1 : text;
    // A lone "+" or "-" leaves no digits and is refused.
    if (*digits == '\0' || std::strspn(digits, "0123456789") != std::strlen(digits))
        return false;
    errno = 0;
    const long long parsed = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

} // namespace VMK
