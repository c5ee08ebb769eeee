#pragma once
// The newest value of each display and code that a queued write job is carrying to the monitor.
// A write job whose value a newer queued write replaces sends nothing. Queued writes of one
// display and code replace each other only when they are next to each other in the queue;
// when a slider moves several monitors, writes to the displays alternate, and without this
// every movement would reach every monitor long after the slider stopped.
//
// It also holds the writes to a monitor that is busy after a write that keeps it from answering
// (an input switch, a reset): a write job hands its value over instead of sending it, the newest
// of each code is kept, and the plug-in sends them once the monitor answers again, or refuses
// them when it does not answer in time. Nothing waits for such a monitor on the one DDC thread.
#include "DdcWriteRequest.h"
#include "NewestPerCode.h"

#include <MapLock.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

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

    // The display's monitor is busy: from now on its writes are held.
    void holdWritesTo(int display);
    bool holdsWritesTo(int display) const;
    // Holds the request when its display's writes are held; false when they are not. A newer
    // request of a code replaces the held one but keeps what the cache held before the first,
    // the value the monitor last had.
    bool hold(int code, const DdcWriteRequest& request);
    // The monitor answers again, or is given up: its writes are no longer held. Returns those
    // held, with their codes, in the order the codes first came.
    std::vector<std::pair<int, DdcWriteRequest>> release(int display);

private:
    static uint64_t keyOf(int display, int code) noexcept;

    mutable MapLock lock_;               // guards newest_ and held_
    std::map<uint64_t, int> newest_;     // (display, code) -> sequence number of the newest write
    std::map<int, NewestPerCode<DdcWriteRequest>> held_; // display -> writes held while its monitor is busy
};

} // namespace VMK
