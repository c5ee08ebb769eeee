#pragma once
// Whether a display of the process's product is one of the brand's commercial models, for the
// application core and the plug-ins alike.
#include <windows.h>

namespace VMK {

// The display (0 the current one, 1 to 0xFFFF the n-th active one, else a display id) is a
// commercial brand model; seeing one is remembered as DetectCommercialDisplay does. False
// without the product or its displays plug-in.
bool IsCommercialDisplay(DWORD display);

} // namespace VMK
