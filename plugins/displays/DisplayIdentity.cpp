#include "DisplayIdentity.h"

#include <algorithm>
#include <string_view>

namespace VMK {

namespace {

constexpr wchar_t kSubstitute = L'_';

bool changesPath(wchar_t c)
{
    return c < 0x20 || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos;
}

} // namespace

std::wstring displayUid(const std::wstring& modelId, const std::wstring& serialNumber)
{
    return (modelId.empty() ? std::wstring(L"Plug & Play Display") : modelId) + L" (" +
           (serialNumber.empty() ? std::wstring(L"00000000") : serialNumber) + L")";
}

std::wstring identityKeyComponent(const std::wstring& identity)
{
    std::wstring component = identity;
    std::replace_if(component.begin(), component.end(), changesPath, kSubstitute);
    // "." and ".." name the folder itself or its parent; an empty component would vanish.
    if (std::all_of(component.begin(), component.end(), [](wchar_t c) { return c == L'.'; }))
        component.assign(std::max<size_t>(component.size(), 1), kSubstitute);
    return component;
}

} // namespace VMK
