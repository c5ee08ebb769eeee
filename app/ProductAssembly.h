#pragma once
// How this program makes its product: the product with the program's plug-in builders, with
// WinEventHookProc as the callback of its WinEvent hooks, held as the process-wide product.
#include "App.h"
#include "ProductBuilders.h"

namespace VMK {

ProductFactory programProductFactory(ProductBuilders builders = productBuilders());

} // namespace VMK
