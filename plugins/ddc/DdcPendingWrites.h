#pragma once
// The newest write of each display and code, numbered when it is asked for, and whether a job is
// still carrying it to the monitor. A write job whose value a newer write replaces sends nothing,
// whether the newer one is queued or sent already (two callers may queue their writes in the
// other order than they numbered them). Queued writes of one display and code replace each other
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
    // Whether a newer write of the request's display and code was asked for.
    bool overtaken(int code, const DdcWriteRequest& request) const;
    // Whether a write of the display and code numbered before the read `readSequence` is still
    // on its way: the read, answered meanwhile, reached the monitor before that write did.
    bool readBeforeWriteOnItsWay(int display, int code, int readSequence) const;
    // The job that carried the request is through, or none will: unless a newer one came since,
    // nothing is on its way any more.
    void settle(int code, const DdcWriteRequest& request);

private:
    struct Newest {
        int sequence = 0;
        bool onItsWay = false;
    };

    static uint64_t keyOf(int display, int code) noexcept;

    mutable MapLock lock_;              // guards newest_ and the numbering of reads and writes
    std::map<uint64_t, Newest> newest_; // (display, code) -> the newest write
};

} // namespace VMK
