/*
 * Turns one Get VCP through IMccs into a DdcReadResult, which notify hands on and which the job
 * also returns.
 */
#include "DdcReadJob.h"

#include "DdcReadResult.h"
#include "IMccs.h"

namespace VMK {

WorkResult DdcReadJob::run(WorkOperation*)
{
    DdcReadResult read;
    read.display = display();
    read.code = code();
    read.answered = mccs()->getVcp(display(), code(), read.type, read.maximum, read.current);
    // A read the monitor did not answer is zeroed, so it never passes on whatever getVcp left in
    // the three values.
    if (!read.answered)
        read.type = read.maximum = read.current = 0;
    const WorkResult result = WorkResult::of(read);
    notify(result);
    return result;
}

void DdcReadJob::cancel()
{
    notify(WorkResult(WorkResult::kStatusCancelled));
}

bool DdcReadJob::isSame(IVMKJob* next)
{
    const auto* read = dynamic_cast<DdcReadJob*>(next);
    return read != nullptr && read->display() == display() && read->code() == code();
}

} // namespace VMK
