#pragma once
// The colour modes the tray menu and the shell context menu offer for a brand display, in menu
// order, with the command each item carries (the display's index goes in the high word).
#include <windows.h>

#include <array>

namespace VMK {

struct ColourModeMenuEntry {
    UINT command;   // low word of the item's command
    UINT textId;    // string id of its text
    DWORD value;    // VCP 0xDC
};

// The gaming models' modes; MOBA follows when the monitor offers it.
constexpr std::array<ColourModeMenuEntry, 7> kStandardMenuModes{{
    {0x408, 133, 3}, {0x406, 122, 11}, {0x401, 119, 13}, {0x409, 125, 14},
    {0x405, 130, 17}, {0x407, 132, 18}, {0x402, 131, 19},
}};
constexpr ColourModeMenuEntry kMobaMenuMode{0x410, 143, 20};
// The commercial models' modes.
constexpr std::array<ColourModeMenuEntry, 8> kCommercialMenuModes{{
    {0x40A, 121, 0}, {0x406, 122, 11}, {0x401, 119, 13}, {0x40B, 140, 3},
    {0x40C, 142, 21}, {0x40D, 141, 22}, {0x40E, 123, 23}, {0x40F, 124, 24},
}};

} // namespace VMK
