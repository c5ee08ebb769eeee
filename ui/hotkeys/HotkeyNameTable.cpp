#include "HotkeyNameTable.h"

namespace VMK {

const std::map<std::wstring, int>& HotkeyNameTable::rows()
{
    // Ids 1 and 2 are the display-mode hotkeys, which the display page edits.
    static const std::map<std::wstring, int> table = {
        {L"color_mode_switch", 0},
        {L"crosshair_switch", 3},
        {L"darklift_switch", 5},
        {L"sniper_night_vision_switch", 6},
        {L"sniper_switch", 4},
    };
    return table;
}

std::optional<int> HotkeyNameTable::find(const std::wstring& name)
{
    const auto found = rows().find(name);
    if (found == rows().end())
        return std::nullopt;
    return found->second;
}

std::optional<int> HotkeyNameTable::featureOf(int hotkeyId)
{
    switch (hotkeyId) {
    case 0:
        return 0; // colour mode
    case 3:
        return 1; // crosshair
    case 4:
        return 2; // sniper
    case 5:
        return 3; // Darklift
    case 6:
        return 4; // sniper night vision
    default:
        return std::nullopt;
    }
}

} // namespace VMK
