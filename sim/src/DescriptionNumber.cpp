/*
 * Parses whole-number attributes of the machine description. An absent or empty attribute gives
 * the fallback. Anything else that is not valid throws a runtime_error naming the element, the
 * attribute, its text and the expected range. Each parser strips its own prefix or sign and passes
 * only the digits to readDigits, which checks that the rest is all digits and fits in a long long.
 */
#include "DescriptionNumber.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace sim {
namespace {

[[noreturn]] void refuse(pugi::xml_node node, const char* name, const char* text, const std::string& expected)
{
    throw std::runtime_error(std::string("machine description: <") + node.name() + "> " + name + "=\"" + text +
                             "\" is not " + expected);
}

bool startsWithHexPrefix(const char* text)
{
    return text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// Digits of `base` only: strtoll alone would take blanks, a sign and a number cut short.
bool readDigits(const char* digits, int base, long long& value)
{
    // The first character must be a hex digit, which rules out blanks, signs and empty text before
    // strtoll sees them. strtoll must then stop at the end without overflowing.
    if (!std::isxdigit(static_cast<unsigned char>(*digits)))
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(digits, &end, base);
    return errno == 0 && *end == '\0';
}

} // namespace

void malformedElement(const std::string& element, const std::string& what)
{
    throw std::runtime_error("machine description: <" + element + "> " + what);
}

uint32_t unsignedAttribute(pugi::xml_node node, const char* name, uint32_t fallback, uint32_t minimum,
                           uint32_t maximum)
{
    const char* text = node.attribute(name).value();
    if (!*text)
        return fallback;
    const bool hex = startsWithHexPrefix(text);
    long long value = 0;
    // Example: "0x1F" reads 31 from the digits "1F", while "0x" alone, "-5" or "1F" without the
    // prefix are refused.
    if (!readDigits(hex ? text + 2 : text, hex ? 16 : 10, value) || value < minimum || value > maximum)
        refuse(node, name, text, "a number from " + std::to_string(minimum) + " to " + std::to_string(maximum));
    return static_cast<uint32_t>(value);
}

uint32_t hexAttribute(pugi::xml_node node, const char* name, uint32_t fallback, uint32_t maximum)
{
    const char* text = node.attribute(name).value();
    if (!*text)
        return fallback;
    long long value = 0;
    if (!readDigits(startsWithHexPrefix(text) ? text + 2 : text, 16, value) || value > maximum)
        refuse(node, name, text, "hexadecimal up to " + std::to_string(maximum));
    return static_cast<uint32_t>(value);
}

int32_t signedAttribute(pugi::xml_node node, const char* name, int32_t fallback, int32_t minimum, int32_t maximum)
{
    const char* text = node.attribute(name).value();
    if (!*text)
        return fallback;
    const bool negative = *text == '-';
    long long magnitude = 0;
    const bool read = readDigits(negative ? text + 1 : text, 10, magnitude);
    // The sign is handled here because readDigits refuses it: "-0" reads as 0, and "--1" is
    // refused.
    const long long value = negative ? -magnitude : magnitude;
    if (!read || value < minimum || value > maximum)
        refuse(node, name, text, "a number from " + std::to_string(minimum) + " to " + std::to_string(maximum));
    return static_cast<int32_t>(value);
}

} // namespace sim
