#pragma once
// The colour modes the shell context menu offers and the texts of its entries.
#include <windows.h>

#include <array>
#include <string>

namespace VMK {

struct ContextMenuMode {
    UINT command;   // low word of the item's command
    UINT textId;    // string id of its text
    DWORD value;    // VCP 0xDC
};

// The gaming models' modes in menu order; MOBA follows when the monitor offers it.
constexpr std::array<ContextMenuMode, 7> kStandardMenuModes{{
    {0x408, 133, 3}, {0x406, 122, 11}, {0x401, 119, 13}, {0x409, 125, 14},
    {0x405, 130, 17}, {0x407, 132, 18}, {0x402, 131, 19},
}};
constexpr ContextMenuMode kMobaMenuMode{0x410, 143, 20};
// The commercial models' modes in menu order.
constexpr std::array<ContextMenuMode, 8> kCommercialMenuModes{{
    {0x40A, 121, 0}, {0x406, 122, 11}, {0x401, 119, 13}, {0x40B, 140, 3},
    {0x40C, 142, 21}, {0x40D, 141, 22}, {0x40E, 123, 23}, {0x40F, 124, 24},
}};

// "Tune Display", which shows the program's interface (command 3251).
constexpr UINT kTuneDisplayTextId = 113;
constexpr UINT kShowInterfaceCommand = 3251;
constexpr const wchar_t* kTopPopupText = L"TAVO Monovue";

// The text of a string id: the language resources', else the program's own string table's,
// else the program's English text, so that no entry of the menu is ever blank.
std::wstring contextMenuText(UINT id);

} // namespace VMK
