/*
 * Sleeps for the configured time, then reports the job done.
 */
#include "DelayJob.h"

namespace VMK {

WorkResult DelayJob::run(WorkOperation*)
{
    Sleep(m_milliseconds);
    return WorkResult(WorkResult::kStatusDone);
}

} // namespace VMK
