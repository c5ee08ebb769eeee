/*
 * Builds value-to-text maps for the brand's hotkey features from a module's string table. Each
 * feature has a fixed table of values and string ids, while the sniper's texts are composed from a
 * colour text and a zoom text.
 */
#include "FeatureBalloonTexts.h"

#include <utility>
#include <vector>

namespace VMK {

namespace {

using ValueStrings = std::vector<std::pair<int, UINT>>;

std::wstring loadText(HMODULE module, UINT id)
{
    const wchar_t* text = nullptr;
    // With no buffer size LoadStringW hands out the text where the module keeps it.
    const int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 && text != nullptr ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

std::map<int, std::wstring> textsOf(HMODULE module, const ValueStrings& strings)
{
    std::map<int, std::wstring> texts;
    for (const auto& [value, id] : strings)
        texts[value] = loadText(module, id);
    return texts;
}

// The sniper's values: off in every colour, else a colour (high byte) and a zoom (low byte).
std::map<int, std::wstring> sniperTexts(HMODULE module)
{
    std::map<int, std::wstring> texts;
    const std::wstring off = loadText(module, 158);
    // Every colour with zoom 0 shows the same "off" text.
    for (const int value : {0, 0x100, 0x200, 0x300})
        texts[value] = off;
    const std::pair<int, UINT> colours[] = {{1, 164}, {2, 165}, {3, 183}};
    const std::pair<int, UINT> zooms[] = {{1, 159}, {2, 160}, {3, 161}, {4, 184}};
    for (const auto& [colour, colourId] : colours) {
        const std::wstring colourText = loadText(module, colourId);
        for (const auto& [zoom, zoomId] : zooms)
            texts[(colour << 8) | zoom] = colourText + L" " + loadText(module, zoomId);
    }
    return texts;
}

} // namespace

std::map<int, std::wstring> loadFeatureBalloonTexts(HMODULE module, int feature)
{
    switch (feature) {
    case 0:
        return textsOf(module, {{3, 133}, {11, 122}, {13, 119}, {14, 125}, {17, 130}, {18, 132}, {19, 131}, {20, 143}});
    case 1:
        return textsOf(module, {{0, 147},
                                {1, 148},
                                {2, 149},
                                {3, 150},
                                {4, 151},
                                {5, 152},
                                {6, 153},
                                {7, 178},
                                {8, 179},
                                {9, 181},
                                {10, 180},
                                {11, 182}});
    case 2: return sniperTexts(module);
    case 3: return textsOf(module, {{0, 154}, {1, 155}, {2, 156}, {3, 157}, {0xFF, 162}});
    case 4:
        return textsOf(module,
                       {{0, 170}, {0x101, 171}, {0x102, 174}, {0x201, 172}, {0x202, 175}, {0x301, 173}, {0x302, 176}});
    // An unknown feature index gives an empty map.
    default: return {};
    }
}

} // namespace VMK
