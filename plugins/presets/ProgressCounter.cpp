/*
 * Adds 99/items per step to a count that starts at 1, truncating each time; zero items report 1
 * every time.
 */
#include "ProgressCounter.h"

namespace VMK {

ProgressCounter::ProgressCounter(int items, int ceiling)
    : m_step(items > 0 ? 99.0f / static_cast<float>(items) : 0.0f), m_ceiling(ceiling)
{
}

int ProgressCounter::advance()
{
    m_count += m_step;
    const int percent = static_cast<int>(m_count);
    return percent < m_ceiling ? percent : m_ceiling;
}

} // namespace VMK
