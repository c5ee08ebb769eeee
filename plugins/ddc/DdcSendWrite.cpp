/*
 * Checks the pending record for a newer request first, then offers the value to the keeper, and
 * calls setVcp only when the keeper held nothing.
 */
#include "DdcSendWrite.h"

#include "IMccs.h"
#include "VCPCache.h"

namespace VMK {

bool replacedBy(const DdcWriteRequest& queued, const DdcWriteRequest& behind)
{
    // Sequence 0 on either side counts as unnumbered, so the later request wins; otherwise
    // VCPCache::isNewer compares the two numbers.
    return queued.sequence == 0 || behind.sequence == 0 || VCPCache::isNewer(behind.sequence, queued.sequence);
}

DdcWriteOutcome sendWrite(IMccs& mccs, int code, const DdcWriteRequest& request, DdcPendingWrites* pending,
                          DdcWriteKeeper* keeper, const DdcWriteRefused& refused)
{
    if (pending && pending->overtaken(code, request))
        return DdcWriteOutcome::Overtaken;
    DdcKeptWrite kept;
    kept.value = request.value;
    kept.sequence = request.sequence;
    kept.before = request.before;
    const bool held = keeper && keeper->keep(request.display, code, kept);
    const bool written = !held && mccs.setVcp(request.display, code, request.value);
    // Settled whether the value was kept, written or refused, so the request never stays in the
    // pending record.
    if (pending)
        pending->settle(code, request);
    if (held)
        return DdcWriteOutcome::Kept;
    if (written)
        return DdcWriteOutcome::Written;
    if (refused)
        refused(code, request);
    return DdcWriteOutcome::Refused;
}

} // namespace VMK
