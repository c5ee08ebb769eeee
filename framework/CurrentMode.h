#pragma once
// The colour mode last applied, as the user hive keeps it.
#include <windows.h>

namespace VMK {

// The user's "CurrentMode" (REG_DWORD); 0 when there is none.
DWORD ReadCurrentMode();

} // namespace VMK
