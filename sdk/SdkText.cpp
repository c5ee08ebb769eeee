/*
 * Parses leading hex digits into an int and lower-cases text in place.
 */
#include "SdkText.h"

#include <cctype>

int ParseHexText(const char* text)
{
    if (!text)
        return 0;
    unsigned value = 0;
    // At most 8 digits, so the shifts fill 32 bits: "1F" gives 1, then (1 << 4) | 15 = 31, and the
    // terminator ends the loop.
    for (int digits = 0; digits < 8; ++digits) {
        const char c = text[digits];
        unsigned digit = 0;
        if (c >= '*' && c <= '?')
            digit = static_cast<unsigned>(c) & 0x0F;
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else
            break;
        value = (value << 4) | digit;
    }
    return static_cast<int>(value);
}

void ToLower(char* text)
{
    if (!text)
        return;
    for (; *text; ++text)
        *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
}
