#pragma once
// The fixed layouts: one table of zone fractions per layout id, the base class's and the brand's,
// and the layout menu's rows with their icons and commands.
#include "ZoneList.h"

namespace VMK {

// The fractions of a layout of the base class; false (and no zones) for an id without a table.
bool baseLayoutFractions(int layout, ZoneList& zones);
// The brand's: another 18, and 15 to 17 and 23 to 26 besides.
bool brandLayoutFractions(int layout, ZoneList& zones);

struct LayoutMenuRow {
    int layout;
    const wchar_t* selectedIcon;
    const wchar_t* unselectedIcon;
    int command; // for monitor 0; each further monitor adds 30
};

// The layout menu in its order, ended by {-1, L"", L"", 0}.
extern const LayoutMenuRow kLayoutMenuRows[23];

} // namespace VMK
