/*
 * Reports done at once, so as a stop request it carries no work.
 */
#include "EmptyJob.h"

namespace VMK {

WorkResult EmptyJob::run(WorkOperation*)
{
    return WorkResult(WorkResult::kStatusDone);
}

} // namespace VMK
