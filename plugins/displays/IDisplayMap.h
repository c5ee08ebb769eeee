#pragma once
// A replacement for the monitor name a display's EDID gives, until the displays are enumerated
// again.
#include <windows.h>

#include <string>

namespace VMK {

class IDisplayMap {
public:
    // `displayId` is a display id (not a position); nothing happens for an id without a record.
    virtual void setMonitorName(DWORD displayId, const std::wstring& name) = 0;

protected:
    ~IDisplayMap() = default;
};

} // namespace VMK
