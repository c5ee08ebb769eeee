#pragma once
// The picture of a custom layout for the page: SVG text of a 580 x 312 grey field with a dashed
// line on the right and bottom edge of each zone (so every inner boundary is drawn once and the
// outer border not at all).
#include <ZoneList.h>

#include <string>

namespace VMK {

// Zones whose fractions are not finite numbers from 0 to 1 (settings files and the registry
// value can hold anything) are left out, so the text never carries "nan" or "inf".
std::wstring customLayoutSvg(const ZoneList& zones);

} // namespace VMK
