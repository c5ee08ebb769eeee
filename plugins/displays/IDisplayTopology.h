#pragma once
// How Windows lays out the desktop, as the displays plug-in changes it: the primary display,
// clone and extend, rotation, position and whole layouts. Results are Windows error codes
// (0 success); 1 also means that the configuration could not be read or that there was
// nothing to change, ERROR_NOT_FOUND that the display has no active path. A display argument
// follows the rule of IDisplay.
#include "DisplayPathInfo.h"

#include <windows.h>

#include <list>

namespace VMK {

class IDisplayTopology {
public:
    // Moves the display to (0, 0) and every other source by the same amount.
    virtual LONG setPrimary(DWORD display) = 0;
    // Every monitor shows one desktop, or each its own (the Win+P choices).
    virtual LONG clone() = 0;
    virtual LONG extend() = 0;
    // DISPLAYCONFIG_ROTATION 2, 3 or 4; any other value means 1 (identity). A clone group turns
    // as a whole.
    virtual LONG setRotation(DWORD display, int rotation) = 0;
    virtual LONG getRotation(DWORD display, int& rotation) = 0;
    // Moves the display's source; the primary display stays where it is.
    virtual LONG setPosition(DWORD display, LONG x, LONG y) = 0;
    // Reads the active configuration into the plug-in's cache.
    virtual LONG queryConfig() = 0;
    // The display's path in the cached configuration (the argument is an id, not resolved).
    virtual LONG getPathInfo(DWORD displayId, DisplayPathInfo& info) = 0;
    // One record per active path; 1 when there is none.
    virtual LONG getPathInfos(std::list<DisplayPathInfo>& infos) = 0;
    // Shows exactly the listed displays: 3 when one of them cannot be placed (nothing changes
    // then), else the answer of the last SetDisplayConfig.
    virtual LONG applyLayout(const std::list<DisplayPathInfo>& layout) = 0;

protected:
    ~IDisplayTopology() = default;
};

} // namespace VMK
