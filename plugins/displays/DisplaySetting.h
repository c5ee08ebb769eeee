#pragma once
// One resolution a display offers and the refresh rates it offers it at.
#include <windows.h>

#include <list>
#include <set>

namespace VMK {

class DisplaySetting {
public:
    DisplaySetting(DWORD width, DWORD height) : width(width), height(height) {}
    virtual ~DisplaySetting() = default;

    // Appends the rates to `rates` and sorts the whole list ascending.
    void getRefreshRates(std::list<int>& rates) const;

    DWORD width;
    DWORD height;
    // Hz, each once.
    std::set<int> refreshRates;
};

} // namespace VMK
