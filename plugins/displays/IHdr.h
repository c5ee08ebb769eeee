#pragma once
// Whether a display shows HDR, as the displays plug-in last saw it. Any thread (the shell menu asks
// from the product's worker).
#include <windows.h>

namespace VMK {

class IHdr {
public:
    // The display argument follows the displays plug-in's rule (0 the current display, 1 to
    // 0xFFFF the n-th active one, else a display id); false for a display never seen in HDR.
    virtual bool isHdrEnabled(DWORD display) = 0;

protected:
    ~IHdr() = default;
};

} // namespace VMK
