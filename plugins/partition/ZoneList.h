#pragma once
// A layout's zones, each four fractions of the monitor's work area; the order is the zone
// numbering (zone 1 first).
#include <vector>

namespace VMK {

struct ZoneRect {
    float left;
    float top;
    float right;
    float bottom;
};

inline bool operator==(const ZoneRect& a, const ZoneRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

using ZoneList = std::vector<ZoneRect>;

} // namespace VMK
