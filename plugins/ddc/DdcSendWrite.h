#pragma once
// One value a write job carries to its display, on the DDC thread: skipped when a newer write
// of the display and code was asked for, kept when the monitor cannot take writes now (it is busy
// after a write that takes it a while, being enumerated, away), else sent; a value the monitor
// did not take goes to `refused`.
#include "DdcPendingWrites.h"
#include "DdcWriteKeeper.h"
#include "DdcWriteRequest.h"

namespace VMK {

class IMccs;

enum class DdcWriteOutcome {
    Overtaken, // a newer write replaces it: nothing sent
    Kept,      // the monitor cannot take it now: sent once it can
    Written,   // the monitor took it
    Refused,   // the monitor did not take it
};

// Whether `behind`, queued right after `queued` for the same display and code, replaces it: it
// is the newer of the two (a value the cache did not number counts as newer).
bool replacedBy(const DdcWriteRequest& queued, const DdcWriteRequest& behind);

// `pending`, `keeper` and `refused` may be null or empty.
DdcWriteOutcome sendWrite(IMccs& mccs, int code, const DdcWriteRequest& request, DdcPendingWrites* pending,
                          DdcWriteKeeper* keeper, const DdcWriteRefused& refused);

} // namespace VMK
