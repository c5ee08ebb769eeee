/*
 * Forwards each operation to the shared timer when the token holds one; an empty token does
 * nothing, reports -1 for running and id 0.
 */
#include "TimerToken.h"

namespace VMK {

void TimerToken::start(int unused)
{
    if (m_timer) {
        m_timer->start(unused);
    }
}

void TimerToken::stop()
{
    if (m_timer) {
        m_timer->stop();
    }
}

void TimerToken::restart(UINT intervalMs)
{
    if (m_timer) {
        m_timer->restart(intervalMs);
    }
}

int TimerToken::isRunning()
{
    return m_timer ? m_timer->isRunning() : -1;
}

UINT TimerToken::getId()
{
    return m_timer ? m_timer->getId() : 0;
}

} // namespace VMK
