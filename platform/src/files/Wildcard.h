#pragma once
// Windows' file-name wildcards: '*' matches any run of characters, '?' one character, without
// regard to case; "*.*" matches every name, a pattern ending in ".*" also matches the name
// without an extension, and one ending in "." only names without one.
#include <string_view>

namespace win32::files {

bool matchesWildcard(std::wstring_view pattern, std::wstring_view name);
bool hasWildcards(std::wstring_view pattern);

} // namespace win32::files
