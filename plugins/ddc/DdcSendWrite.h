#pragma once
// One value a write job carries to its display, on the DDC thread: skipped when a newer write
// of the display and code is queued, handed over when the monitor is busy and its writes are
// held, else sent; a value the monitor did not take goes to `refused`.
#include "DdcPendingWrites.h"
#include "DdcWriteRequest.h"

namespace VMK {

class IMccs;

enum class DdcWriteOutcome {
    Overtaken, // a newer write replaces it: nothing sent
    Held,      // the monitor is busy: sent once it answers again
    Written,   // the monitor took it
    Refused,   // the monitor did not take it
};

// `pending` and `refused` may be null or empty.
DdcWriteOutcome sendWrite(IMccs& mccs, int code, const DdcWriteRequest& request, DdcPendingWrites* pending,
                          const DdcWriteRefused& refused);

} // namespace VMK
