#pragma once
// Compares the displays before and after an enumeration: which monitor is which, and whether
// the set of active monitors changed. A monitor is recognised by its model id and serial.
#include "DispConfigChangedEventArgs.h"
#include "DisplayId.h"

#include <DisplayInfo.h>

#include <vector>

namespace VMK {

// Fills `pairs` (cleared first) with one (old id, new id) pair per active display of `now`, in
// ascending new id; the old id is that of the last active display of `before` with the same
// model id and serial, 0 when there is none. True when the set changed: a monitor has another
// id, appeared or went away, or every display is gone.
bool diffDisplaySets(const DisplayRecordMap& before, const DisplayRecordMap& now,
                     std::vector<DispConfigChangedEventArgs::IdPair>& pairs);

} // namespace VMK
