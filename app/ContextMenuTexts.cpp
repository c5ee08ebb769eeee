/*
 * Looks up a menu string id in three places: the language library's resource module, then the
 * executable's own string table, then a built-in English table. It answers empty only when all
 * three miss.
 */
#include "ContextMenuTexts.h"

#include <LanguageLibrary.h>

#include <array>

namespace VMK {
namespace {

struct EnglishText {
    UINT id;
    const wchar_t* text;
};

constexpr std::array<EnglishText, 15> kEnglishTexts{{
    {113, L"Tune Display"}, {119, L"sRGB"}, {121, L"Standard"}, {122, L"Scenery"}, {123, L"Reading"},
    {124, L"Darkroom"}, {125, L"User"}, {130, L"Racing"}, {131, L"FPS"}, {132, L"RTS/RPG"}, {133, L"Cinema"},
    {140, L"Theater"}, {141, L"Night View"}, {142, L"Game"}, {143, L"MOBA"},
}};

std::wstring moduleText(HMODULE module, UINT id)
{
    const wchar_t* resource = nullptr;
    // With a buffer size of zero, LoadStringW stores a read-only pointer to the resource text and
    // returns its length. That text is not null-terminated, so the length bounds the copy.
    const int length = module ? LoadStringW(module, id, reinterpret_cast<LPWSTR>(&resource), 0) : 0;
    return length > 0 && resource ? std::wstring(resource, static_cast<size_t>(length)) : std::wstring();
}

} // namespace

std::wstring contextMenuText(UINT id)
{
    std::wstring text = moduleText(ResourceModuleHold().module(), id);
    if (text.empty())
        text = moduleText(GetModuleHandleW(nullptr), id);
    if (!text.empty())
        return text;
    for (const EnglishText& entry : kEnglishTexts) {
        if (entry.id == id)
            return entry.text;
    }
    return {};
}

} // namespace VMK
