/*
 * Decides whether a host write can set a feature: never for read-only or table features, any value
 * for momentary ones, and otherwise only listed values or values up to the maximum.
 */
#include "sim/ddcci/VcpFeature.h"

#include <algorithm>

namespace sim {

bool VcpFeature::accepts(uint16_t value) const
{
    if (readOnly || kind == Kind::Table)
        return false;
    if (momentary)
        return true;
    if (kind == Kind::NonContinuous && !allowed.empty())
        return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
    return value <= maximum;
}

} // namespace sim
