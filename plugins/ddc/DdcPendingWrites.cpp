/*
 * Tracks, for each display and code, the number of the newest write and whether a job still
 * carries it. Reads are numbered under the same lock, so reads and writes share one ordering.
 * carryNumbered records a write; overtaken and readBeforeWriteOnItsWay compare numbers through
 * VCPCache::isNewer; settle clears the flag.
 */
#include "DdcPendingWrites.h"

#include "VCPCache.h"
#include "VCPSequence.h"

namespace VMK {

uint64_t DdcPendingWrites::keyOf(int display, int code) noexcept
{
    // Display in the high 32 bits, code in the low: display 3, code 0x10 gives 0x0000000300000010.
    return uint64_t{static_cast<uint32_t>(display)} << 32 | static_cast<uint32_t>(code);
}

void DdcPendingWrites::carryNumbered(int code, DdcWriteRequest& request)
{
    MapLock::Guard guard(lock_);
    // Numbered and recorded under one lock, so no read can be numbered between the two steps.
    request.sequence = nextVcpSequence();
    newest_[keyOf(request.display, code)] = Newest{request.sequence, true};
}

int DdcPendingWrites::numberRead()
{
    MapLock::Guard guard(lock_);
    return nextVcpSequence();
}

bool DdcPendingWrites::overtaken(int code, const DdcWriteRequest& request) const
{
    // Sequence 0 marks an unnumbered request: it is never overtaken.
    if (request.sequence == 0)
        return false;
    MapLock::Guard guard(lock_);
    const auto entry = newest_.find(keyOf(request.display, code));
    return entry != newest_.end() && VCPCache::isNewer(entry->second.sequence, request.sequence);
}

bool DdcPendingWrites::readBeforeWriteOnItsWay(int display, int code, int readSequence) const
{
    MapLock::Guard guard(lock_);
    const auto entry = newest_.find(keyOf(display, code));
    return entry != newest_.end() && entry->second.onItsWay && VCPCache::isNewer(readSequence, entry->second.sequence);
}

void DdcPendingWrites::settle(int code, const DdcWriteRequest& request)
{
    if (request.sequence == 0)
        return;
    MapLock::Guard guard(lock_);
    const auto entry = newest_.find(keyOf(request.display, code));
    // A newer write's flag stays set.
    if (entry != newest_.end() && entry->second.sequence == request.sequence)
        entry->second.onItsWay = false;
}

} // namespace VMK
