#include "PathComponent.h"

#include <algorithm>
#include <cwchar>

namespace VMK {

std::wstring safePathComponent(const std::wstring& text)
{
    std::wstring safe = text;
    for (wchar_t& c : safe) {
        if (c < 0x20 || std::wcschr(L"\\/:*?\"<>|", c) != nullptr) {
            c = L'_';
        }
    }
    if (!safe.empty() && std::all_of(safe.begin(), safe.end(), [](wchar_t c) { return c == L'.'; })) {
        safe.assign(safe.size(), L'_');
    }
    return safe;
}

} // namespace VMK
