#pragma once
// The brand's monitors as the process's product sees them through its displays plug-in (3) and
// its DDC/CI plug-in (2): which of them offer the colour mode, which are commercial models, and
// the colour-mode write that the user interface makes on all of them at once. Without the
// product or one of those plug-ins they find nothing and write nothing. Main thread.
#include <ColourModeRule.h>
#include <CommercialDisplay.h>

#include <windows.h>

#include <list>

namespace VMK {

// Clears `displayIds`, then adds, in display order, each active brand display whose DDC/CI
// capabilities list the colour mode; answers how many.
int ListBrandDisplays(std::list<int>& displayIds);
// Writes the colour mode to every active display that takes colour modes from the program
// (ColourModesOpen), as one batch.
void SetDisplayModeAll(DWORD value);

} // namespace VMK
