#pragma once
// The user interface's scale of 0 to 100 and Windows' units of the mouse settings. Values
// outside 0 to 100 are clamped first (a negative line count would become a huge unsigned one).
#include <windows.h>

namespace VMK {

namespace UtilityScales {

// Windows' pointer speed 1 to 20; 0 for scale values below 5, which Windows refuses.
UINT mouseSpeedOf(int value);
int valueOfMouseSpeed(UINT speed);
// 5000 ms at 0, 45 ms less per step, never below 500 ms.
UINT doubleClickMsOf(int value);
int valueOfDoubleClickMs(UINT milliseconds);
// One line per step, at least one.
UINT wheelLinesOf(int value);
int valueOfWheelLines(UINT lines);

} // namespace UtilityScales

} // namespace VMK
