#pragma once
// How this program makes its product: the product with the program's plug-in builders, with
// WinEventHookProc as the callback of its WinEvent hooks.
#include "App.h"

namespace VMK {

ProductFactory programProductFactory();

} // namespace VMK
