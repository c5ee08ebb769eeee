/*
 * The timer job only posts a poll job to the plug-in's thread, where that job polls once.
 */
#include "AutoPivotPollingJob.h"

#include <memory>

namespace VMK {

WorkResult AutoPivotPollingJob::run(WorkOperation*)
{
    m_pivot->poll();
    return WorkResult(WorkResult::kStatusDone);
}

bool AutoPivotPollingJob::isSame(IVMKJob* next)
{
    return dynamic_cast<AutoPivotPollingJob*>(next) != nullptr;
}

WorkResult PivotTimerJob::run(WorkOperation*)
{
    m_pivot->post(std::make_shared<AutoPivotPollingJob>(m_pivot), nullptr);
    return WorkResult(WorkResult::kStatusDone);
}

} // namespace VMK
