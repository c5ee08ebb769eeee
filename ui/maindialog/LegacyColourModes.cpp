/*
 * Maps main-dialog colour modes 0 to 7 to entries of a fixed value table, and writes the chosen
 * value to every brand monitor through SetDisplayModeAll.
 */
#include "LegacyColourModes.h"

#include <BrandMonitors.h>

namespace VMK {
namespace {

constexpr DWORD kColourModeValues[] = {10, 13, 1, 11, 12, 8, 14, 15};

} // namespace

bool LegacyColourModeValue(long long mode, DWORD& value)
{
    // value is untouched on false; mode 2 gives the table's third entry, 1, and mode 8 or -1 gives
    // false.
    if (mode < 0 || mode >= static_cast<long long>(std::size(kColourModeValues)))
        return false;
    value = kColourModeValues[mode];
    return true;
}

void ApplyLegacyColourMode(long long mode)
{
    DWORD value = 0;
    if (LegacyColourModeValue(mode, value))
        SetDisplayModeAll(value);
}

} // namespace VMK
