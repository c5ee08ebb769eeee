/*
 * Numbered names print in decimal; texts print quoted, with each non-ASCII character shown as '?'.
 */
#include "ResourceEntry.h"

namespace resources {

std::string ResourceName::display() const
{
    if (number)
        return std::to_string(*number);
    std::string out = "\"";
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out + "\"";
}

} // namespace resources
