/*
 * Joins argv[first..argc) into one line, converting each argument from UTF-8. Arguments that are
 * empty or hold a space, tab or quote are quoted; the rest are copied as they are.
 */
#include "CommandLine.h"

#include <sim/Text.h>

namespace win32 {

std::wstring joinCommandLine(int argc, char** argv, int first)
{
    std::wstring line;
    for (int i = first; i < argc; ++i) {
        const std::wstring argument = sim::fromUtf8(argv[i]);
        if (!line.empty())
            line += L' ';
        // An empty argument is quoted as "" so it still counts as one argument.
        if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
            line += argument;
            continue;
        }
        // Quoted as the Windows argument parser reads it back: backslashes double only before a quote.
        line += L'"';
        size_t backslashes = 0;
        for (wchar_t c : argument) {
            if (c == L'\\') {
                ++backslashes;
                continue;
            }
            // The backslashes before a quote are doubled plus one, which escapes the quote: a\"b
            // becomes "a\\\"b". Backslashes elsewhere stay as written.
            line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
            backslashes = 0;
            line += c;
        }
        line.append(backslashes * 2, L'\\');
        line += L'"';
    }
    return line;
}

} // namespace win32
