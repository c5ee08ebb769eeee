/*
 * Runs the queued re-enumeration, lets any later queued re-enumeration count as the same job, and
 * hands out the record map taken when it was scheduled.
 */
#include "ReEnumDisplayJob.h"

namespace VMK {

WorkResult ReEnumDisplayJob::run(WorkOperation*)
{
    m_displays.reEnumerate();
    return WorkResult(WorkResult::kStatusDone);
}

bool ReEnumDisplayJob::isSame(IVMKJob* next)
{
    return dynamic_cast<ReEnumDisplayJob*>(next) != nullptr;
}

DisplayRecordMap ReEnumDisplayJob::before()
{
    MapLock::Guard guard(m_beforeLock);
    return m_before;
}

} // namespace VMK
