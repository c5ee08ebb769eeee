#pragma once
// When the DDC/CI plug-in may look again at a display found without DDC/CI. Such a display is
// looked at when it is next addressed, at most once per back-off, which doubles with each look
// that finds nothing, so a monitor that truly has no DDC/CI costs the others almost nothing. Any
// thread.
#include <MapLock.h>

#include <windows.h>

#include <map>
#include <set>
#include <vector>

namespace VMK {

class DdcDisplayStates {
public:
    // The first wait after a display is found without DDC/CI, and the longest.
    static constexpr ULONGLONG kFirstLookAfterMs = 2000;
    static constexpr ULONGLONG kLongestLookAfterMs = 30000;

    // The display was found without DDC/CI at `nowTick` (a first check or a look): its next
    // look waits the back-off, which starts at kFirstLookAfterMs and doubles with each look.
    void foundWithoutDdcCi(int display, ULONGLONG nowTick);
    // It speaks DDC/CI: no more looks.
    void foundWithDdcCi(int display);
    // Whether a display found without DDC/CI may be looked at now; a true answer takes the look.
    bool takeLook(int display, ULONGLONG nowTick);
    // Every display found without DDC/CI may be looked at now, from the first back-off on
    // (the PC resumed, its display came on). Returns them.
    std::vector<int> lookAtEveryOneSoon(ULONGLONG nowTick);

    // Forgets everything of displays that are not among these.
    void keepOnly(const std::set<int>& displays);

private:
    struct Looks {
        ULONGLONG dueTick = 0;         // no look before
        ULONGLONG backOffMs = kFirstLookAfterMs; // the wait after the next look
    };

    MapLock lock_;
    std::map<int, Looks> withoutDdcCi_;
};

} // namespace VMK
