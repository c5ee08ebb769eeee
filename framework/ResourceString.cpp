#include "ResourceString.h"

#include "LanguageLibrary.h"

namespace VMK {
namespace {

constexpr int kTextCapacity = 500;

std::wstring loadFrom(HMODULE module, UINT id)
{
    wchar_t text[kTextCapacity] = {};
    const int length = LoadStringW(module, id, text, kTextCapacity);
    return length > 0 ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

} // namespace

std::wstring LoadResString(UINT id, const wchar_t* fallback)
{
    // Held while the text is copied: the language may change meanwhile on another thread.
    std::wstring text = loadFrom(ResourceModuleHold().module(), id);
    if (text.empty())
        text = loadFrom(GetModuleHandleW(nullptr), id);
    if (text.empty() && fallback != nullptr)
        text = fallback;
    return text;
}

} // namespace VMK
