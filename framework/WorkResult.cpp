/*
 * Stores a job's payload under shared ownership and marks the result done.
 */
#include "WorkResult.h"

namespace VMK {

void WorkResult::set(Object* payload)
{
    m_payload.reset(payload);
    m_status = kStatusDone;
}

} // namespace VMK
