#pragma once
// The newest value of each display and code that a queued write job is carrying to the monitor.
// A write job whose value a newer queued write replaces sends nothing. Queued writes of one
// display and code replace each other only when they are next to each other in the queue;
// when a slider moves several monitors, writes to the displays alternate, and without this
// every movement would reach every monitor long after the slider stopped.
#include "DdcWriteRequest.h"

#include <MapLock.h>

#include <cstdint>
#include <map>

namespace VMK {

class DdcPendingWrites {
public:
    // A job is about to carry the request. Requests the cache did not number (sequence 0) are
    // not tracked.
    void carry(int code, const DdcWriteRequest& request);
    // Whether a newer write of the request's display and code is on its way.
    bool overtaken(int code, const DdcWriteRequest& request) const;
    // The job that carried the request is through: forgets it unless a newer one came since.
    void settle(int code, const DdcWriteRequest& request);

private:
    static uint64_t keyOf(int display, int code) noexcept;

    mutable MapLock lock_;               // guards newest_
    std::map<uint64_t, int> newest_;     // (display, code) -> sequence number of the newest write
};

} // namespace VMK
