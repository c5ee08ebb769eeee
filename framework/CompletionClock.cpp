#include "CompletionClock.h"

namespace VMK {

void CompletionClock::jobCompleted() noexcept
{
    m_lastTick.store(GetTickCount());
    m_anyCompleted.store(true);
}

bool CompletionClock::completedAfter(DWORD since, DWORD& last) const noexcept
{
    if (!m_anyCompleted.load())
        return false;
    last = m_lastTick.load();
    // Tick counts wrap; the difference read as signed orders them across a wrap.
    return static_cast<LONG>(last - since) > 0;
}

} // namespace VMK
