#pragma once
// The newest value of each display and code that a write job is carrying to the monitor, from
// the moment the write is numbered until its job is through. A write job whose value a newer
// queued write replaces sends nothing. Queued writes of one display and code replace each other
// only when they are next to each other in the queue; when a slider moves several monitors,
// writes to the displays alternate, and without this every movement would reach every monitor
// long after the slider stopped.
//
// Reads are numbered here too, under the same lock as writes: a read numbered after a write
// finds that write on its way until its job is through. Reads and writes share one numbering but
// not one queue (writes jump ahead of queued reads), so a read numbered after a write may still
// reach the monitor first; its answer is then the value from before that write.
#include "DdcWriteRequest.h"

#include <MapLock.h>

#include <cstdint>
#include <map>

namespace VMK {

class DdcPendingWrites {
public:
    // Numbers the request and records it as on its way; the caller hands it to a job, or
    // settles it when it sends nothing after all.
    void carryNumbered(int code, DdcWriteRequest& request);
    // The number of a read about to be posted.
    int numberRead();
    // Whether a newer write of the request's display and code is on its way.
    bool overtaken(int code, const DdcWriteRequest& request) const;
    // Whether a write of the display and code numbered before the read `readSequence` is still
    // on its way: the read, answered meanwhile, reached the monitor before that write did.
    bool readBeforeWriteOnItsWay(int display, int code, int readSequence) const;
    // The job that carried the request is through, or none will: forgets it unless a newer one
    // came since.
    void settle(int code, const DdcWriteRequest& request);

private:
    static uint64_t keyOf(int display, int code) noexcept;

    mutable MapLock lock_;               // guards newest_ and the numbering of reads and writes
    std::map<uint64_t, int> newest_;     // (display, code) -> sequence number of the newest write
};

} // namespace VMK
