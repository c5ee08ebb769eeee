/*
 * Decides from the coalescing keys whether this queued job gives way to the job behind it.
 */
#include "VMKJobBase.h"

namespace VMK {

bool VMKJobBase::isSame(IVMKJob* next)
{
    if (m_key == kReplacedByAny)
        return true;
    if (static_cast<unsigned>(m_key) < kFirstSharedKey)
        return false;
    const auto* other = dynamic_cast<const VMKJobBase*>(next);
    return other && other->m_key == m_key;
}

} // namespace VMK
