#include "FormatTranslation.h"

#include <cstring>

namespace win32::strings {
namespace {

template <class Char>
bool startsWith(const Char* text, const char* prefix)
{
    for (; *prefix; ++prefix, ++text) {
        // A text that ends early stops at its terminator, which cannot match a nonzero prefix
        // character, so nothing past the end is read.
        if (*text != static_cast<Char>(*prefix))
            return false;
    }
    return true;
}

template <class Char>
std::basic_string<Char> translate(const Char* format, bool wide)
{
    std::basic_string<Char> out;
    auto append = [&out](const char* text) {
        for (; *text; ++text)
            out += static_cast<Char>(*text);
    };
    const Char* p = format;
    while (*p) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        out += *p++;
        if (*p == '%') {
            out += *p++;
            continue;
        }
        // Flags, width and precision pass through unchanged.
        while (*p > 0 && *p < 128 && std::strchr("-+ #0123456789.*", static_cast<char>(*p)))
            out += *p++;
        // Size prefixes of Microsoft's own.
        if (startsWith(p, "I64")) {
            append("ll");
            p += 3;
        } else if (startsWith(p, "I32")) {
            p += 3;
        } else if (*p == 'I') {
            append("z");
            ++p;
        }
        char explicitSize = 0;
        if (*p == 'h' && (p[1] == 's' || p[1] == 'c' || p[1] == 'S' || p[1] == 'C')) {
            explicitSize = 'h';
            ++p;
        } else if ((*p == 'l' || *p == 'w') && (p[1] == 's' || p[1] == 'c' || p[1] == 'S' || p[1] == 'C')) {
            explicitSize = 'l';
            ++p;
        }
        // Other conversions, such as d or x, are not consumed here; the outer loop then copies
        // them as plain text.
        const Char conversion = *p;
        if (conversion == 's' || conversion == 'c' || conversion == 'S' || conversion == 'C') {
            bool isWide;
            // For example, in a wide format %s becomes %ls and %S or %hs becomes %s; in a narrow
            // format %S becomes %ls.
            if (explicitSize)
                isWide = explicitSize == 'l';
            else if (conversion == 's' || conversion == 'c')
                isWide = wide;
            else
                isWide = !wide;
            if (isWide)
                out += static_cast<Char>('l');
            out += static_cast<Char>(conversion == 'S' || conversion == 's' ? 's' : 'c');
            ++p;
        }
    }
    return out;
}

} // namespace

std::wstring hostWideFormat(const wchar_t* format)
{
    return translate(format, true);
}

std::string hostNarrowFormat(const char* format)
{
    return translate(format, false);
}

} // namespace win32::strings
