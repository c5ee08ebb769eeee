/*
 * Converts each mouse setting between the page's 0-100 scale and Windows' units with integer
 * arithmetic. Scale values are clamped on the way in and Windows' values on the way back. Division
 * truncates, so a round trip can lose a step.
 */
#include "UtilityScales.h"

#include <algorithm>

namespace VMK {
namespace {

constexpr int kLowest = 0;
constexpr int kHighest = 100;
constexpr UINT kHighestMouseSpeed = 20;
constexpr int kSlowestDoubleClickMs = 5000;
constexpr int kFastestDoubleClickMs = 500;
constexpr int kDoubleClickMsPerStep = 45;

int clamped(int value)
{
    return std::clamp(value, kLowest, kHighest);
}

// Windows' values can lie beyond what the scale shows (a page-wise wheel, a double click
// faster than 500 ms): the page gets the scale's end.
int clamped(UINT value)
{
    return static_cast<int>(std::min<UINT>(value, kHighest));
}

} // namespace

UINT UtilityScales::mouseSpeedOf(int value)
{
    // Multiplies before dividing: 50 gives 1000 / 100 = 10, while 4 gives 80 / 100 = 0.
    return static_cast<UINT>(clamped(value) * static_cast<int>(kHighestMouseSpeed) / kHighest);
}

int UtilityScales::valueOfMouseSpeed(UINT speed)
{
    return clamped(speed * kHighest / kHighestMouseSpeed);
}

UINT UtilityScales::doubleClickMsOf(int value)
{
    // 60 gives 5000 - 2700 = 2300 ms, and 100 gives exactly 500 ms.
    return static_cast<UINT>(std::max(kFastestDoubleClickMs, kSlowestDoubleClickMs - kDoubleClickMsPerStep * clamped(value)));
}

int UtilityScales::valueOfDoubleClickMs(UINT milliseconds)
{
    // This also keeps the unsigned subtraction below from wrapping for times above 5000 ms.
    if (milliseconds >= static_cast<UINT>(kSlowestDoubleClickMs))
        return kLowest;
    // 2300 ms gives 2700 * 100 / 4500 = 60, and 400 ms gives 102, clamped to 100.
    return clamped((kSlowestDoubleClickMs - milliseconds) * kHighest / (kSlowestDoubleClickMs - kFastestDoubleClickMs));
}

UINT UtilityScales::wheelLinesOf(int value)
{
    return static_cast<UINT>(std::max(1, clamped(value)));
}

int UtilityScales::valueOfWheelLines(UINT lines)
{
    return clamped(lines);
}

} // namespace VMK
