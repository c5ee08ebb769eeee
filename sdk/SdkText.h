#pragma once
// Small 8-bit text helpers of the display SDK.
#include <cstddef>
#include <cstring>

// The number in hexadecimal digits at the start of `text`, at most 8 of them. Characters from
// '*' to '?' count as their low four bits (so '0' to '9' as 0 to 9), 'A' to 'F' and 'a' to 'f'
// as 10 to 15; any other character ends the number. A null text gives 0.
int ParseHexText(const char* text);
// Lower-cases the text in place.
void ToLower(char* text);

// Copies `source` into a fixed text field, cut to fit and always terminated.
template <size_t N>
void CopyTextField(char (&field)[N], const char* source)
{
    const size_t length = source ? strnlen(source, N - 1) : 0;
    if (length)
        std::memcpy(field, source, length);
    field[length] = '\0';
}
