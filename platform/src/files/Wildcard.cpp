/*
 * Matches Windows wildcard patterns against names by case-folding both and running a backtracking
 * glob. The special endings ".*" and "." are tried before the plain match.
 */
#include "Wildcard.h"

#include <sim/Text.h>

#include <string>

namespace win32::files {
namespace {

bool glob(std::wstring_view pattern, std::wstring_view name)
{
    size_t p = 0, n = 0;
    size_t starPattern = std::wstring_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            starPattern = p++;
            starName = n;
        } else if (starPattern != std::wstring_view::npos) {
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool hasWildcards(std::wstring_view pattern)
{
    return pattern.find_first_of(L"*?") != std::wstring_view::npos;
}

bool matchesWildcard(std::wstring_view patternText, std::wstring_view nameText)
{
    const std::wstring pattern = sim::foldCase(patternText);
    const std::wstring name = sim::foldCase(nameText);
    if (pattern == L"*.*")
        return true;
    if (pattern.size() >= 2 && pattern.ends_with(L".*") && glob(std::wstring_view(pattern).substr(0, pattern.size() - 2), name))
        return true;
    // A lone "." or a pattern ending in ".." falls through to the plain match.
    if (pattern.size() >= 2 && pattern.back() == L'.' && pattern[pattern.size() - 2] != L'.')
        return name.find(L'.') == std::wstring::npos && glob(std::wstring_view(pattern).substr(0, pattern.size() - 1), name);
    return glob(pattern, name);
}

} // namespace win32::files
