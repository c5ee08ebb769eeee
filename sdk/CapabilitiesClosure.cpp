#include "CapabilitiesClosure.h"

#include <cstddef>
#include <type_traits>

namespace {

template <typename Char>
bool isHexDigit(Char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Blanks and control characters separate words; bytes from 0x80 up are characters.
template <typename Char>
bool isSeparator(Char c) noexcept
{
    return static_cast<std::make_unsigned_t<Char>>(c) <= ' ';
}

template <typename Char>
Char lowerAscii(Char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}

// Where the first "vcp(" in either case ends; npos when there is none.
template <typename Char>
size_t afterVcpOpen(std::basic_string_view<Char> text)
{
    constexpr char kOpen[] = "vcp(";
    constexpr size_t kLength = sizeof kOpen - 1;
    for (size_t at = 0; at + kLength <= text.size(); ++at) {
        size_t matched = 0;
        while (matched < kLength && lowerAscii(text[at + matched]) == static_cast<Char>(kOpen[matched]))
            ++matched;
        if (matched == kLength)
            return at + kLength;
    }
    return std::basic_string_view<Char>::npos;
}

// Whether the VCP list that starts at `at` closes: at its own ")", or at a segment's name
// followed by "(" in the list itself. A word of hexadecimal digits before "(" is a code with its
// value list, and inside a value list a name's "(" opens one more list.
template <typename Char>
bool listCloses(std::basic_string_view<Char> text, size_t at)
{
    int depth = 0;
    while (at < text.size()) {
        const Char c = text[at];
        if (c == '(') {
            ++depth;
            ++at;
        } else if (c == ')') {
            if (depth == 0)
                return true;
            --depth;
            ++at;
        } else if (isSeparator(c)) {
            ++at;
        } else {
            bool hexOnly = true;
            while (at < text.size() && !isSeparator(text[at]) && text[at] != '(' && text[at] != ')')
                hexOnly = isHexDigit(text[at++]) && hexOnly;
            size_t next = at;
            while (next < text.size() && isSeparator(text[next]))
                ++next;
            if (depth == 0 && !hexOnly && next < text.size() && text[next] == '(')
                return true;
        }
    }
    return false;
}

// Whether every parenthesis the text opens is closed.
template <typename Char>
bool balanced(std::basic_string_view<Char> text)
{
    size_t open = 0;
    for (const Char c : text) {
        if (c == '(')
            ++open;
        else if (c == ')' && open > 0)
            --open;
    }
    return open == 0;
}

template <typename Char>
CapabilitiesClosure closureOf(std::basic_string_view<Char> text)
{
    const size_t list = afterVcpOpen(text);
    if (list == std::basic_string_view<Char>::npos || !listCloses(text, list))
        return CapabilitiesClosure::CutShort;
    return balanced(text) ? CapabilitiesClosure::Balanced : CapabilitiesClosure::ListClosed;
}

} // namespace

CapabilitiesClosure CapabilitiesClosureOf(std::string_view text)
{
    return closureOf(text);
}

CapabilitiesClosure CapabilitiesClosureOf(std::wstring_view text)
{
    return closureOf(text);
}
