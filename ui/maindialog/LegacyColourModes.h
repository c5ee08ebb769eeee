#pragma once
// The main dialog's older colour modes 0 to 7 and the colour-mode value (VCP 0xDC) each one
// writes to the brand's monitors.
#include <windows.h>

namespace VMK {

// The colour-mode value of `mode`; false for a mode outside 0 to 7, which has none.
bool LegacyColourModeValue(long long mode, DWORD& value);
// Writes the value of `mode` to the brand's monitors; a mode without a value writes nothing.
void ApplyLegacyColourMode(long long mode);

} // namespace VMK
