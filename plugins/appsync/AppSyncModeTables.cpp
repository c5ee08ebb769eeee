/*
 * Builds each family's VCP 0xDC value-to-name table fresh on every call, while the
 * name-to-string-id maps are function statics built once. ColourModeDisplayNames joins the two,
 * replacing each internal name with its loaded display text. LegacyActionName reads a fixed row
 * list by index.
 */
#include "AppSyncModeTables.h"

#include <ResourceString.h>

#include <iterator>

namespace VMK {

std::map<int, std::wstring> GamingModeTable()
{
    // Value 247 has no entry in GamingNameIds, so ColourModeDisplayNames leaves its internal name
    // as it is.
    return {{3, L"Cinema"}, {11, L"Scenery"}, {13, L"sRGB"}, {14, L"User"},   {17, L"Racing"},
            {18, L"RTS/RPG"}, {19, L"FPS"}, {20, L"MOBA"}, {247, L"Night Vision Goggles Mode"}};
}

std::map<int, std::wstring> CommercialModeTable()
{
    return {{0, L"Standard"}, {3, L"Theater"},     {11, L"Scenery"}, {13, L"sRGB"},
            {21, L"Game"},    {22, L"Night View"}, {23, L"Reading"}, {24, L"Darkroom"}};
}

const std::map<std::wstring, UINT>& GamingNameIds()
{
    static const std::map<std::wstring, UINT> ids = {{L"sRGB", 119},   {L"FPS", 131},    {L"Racing", 130}, {L"Scenery", 122},
                                                     {L"RTS/RPG", 132}, {L"Cinema", 133}, {L"User", 125},   {L"MOBA", 143}};
    return ids;
}

const std::map<std::wstring, UINT>& CommercialNameIds()
{
    static const std::map<std::wstring, UINT> ids = {{L"sRGB", 119},       {L"Scenery", 122}, {L"Standard", 121},
                                                     {L"Game", 142},       {L"Night View", 141}, {L"Theater", 140},
                                                     {L"Reading", 123},    {L"Darkroom", 124}};
    return ids;
}

std::map<int, std::wstring> ColourModeDisplayNames(bool commercial)
{
    const std::map<std::wstring, UINT>& ids = commercial ? CommercialNameIds() : GamingNameIds();
    std::map<int, std::wstring> names = commercial ? CommercialModeTable() : GamingModeTable();
    // The name is bound by reference, so the assignment below rewrites the returned map in place.
    // The internal name is passed as LoadResString's fallback text.
    for (auto& [value, name] : names) {
        const auto id = ids.find(name);
        if (id != ids.end())
            name = LoadResString(id->second, name.c_str());
    }
    return names;
}

std::wstring LegacyActionName(unsigned index)
{
    static const wchar_t* const rows[] = {L"Technicolor", L"sRGB",    L"Standard", L"Scenery",
                                          L"Reading",     L"Darkroom", L"User 1",   L"User 2"};
    // Eight rows, so index 8 and above give an empty string rather than reading past the array.
    return index < std::size(rows) ? rows[index] : L"";
}

} // namespace VMK
