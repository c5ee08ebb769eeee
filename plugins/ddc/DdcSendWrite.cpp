#include "DdcSendWrite.h"

#include "IMccs.h"

namespace VMK {

DdcWriteOutcome sendWrite(IMccs& mccs, int code, const DdcWriteRequest& request, DdcPendingWrites* pending,
                          const DdcWriteRefused& refused)
{
    if (pending && pending->overtaken(code, request))
        return DdcWriteOutcome::Overtaken;
    const bool held = pending && pending->hold(code, request);
    const bool written = !held && mccs.setVcp(request.display, code, request.value);
    if (pending)
        pending->settle(code, request);
    if (held)
        return DdcWriteOutcome::Held;
    if (written)
        return DdcWriteOutcome::Written;
    if (refused)
        refused(code, request);
    return DdcWriteOutcome::Refused;
}

} // namespace VMK
