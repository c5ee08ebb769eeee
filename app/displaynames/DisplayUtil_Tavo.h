#pragma once
// The brand's display names: the brand's monitors carry "TAVO" before their model name.
#include "DisplayUtil.h"

namespace VMK {

class DisplayUtil_Tavo : public DisplayUtil {
public:
    using DisplayUtil::DisplayUtil;

    // "Generic Display" without a monitor name; another maker's monitor by its name; a brand
    // monitor as "TAVO <name>" unless its name already holds the brand ("TAVO ", "KWZ ").
    // No serial number. Remembers the small models' names for the tray menu.
    std::wstring formatName(const DisplayInfo& record) override;
};

} // namespace VMK
