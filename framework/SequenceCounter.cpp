/*
 * A compare-and-swap loop retries until no other thread drew in between; after 65537 comes 1.
 */
#include "SequenceCounter.h"

namespace VMK {

int SequenceCounter::next() noexcept
{
    int previous = m_last.load();
    int id = 0;
    do {
        id = previous >= kLast ? kFirst : previous + 1;
    } while (!m_last.compare_exchange_weak(previous, id));
    return id;
}

} // namespace VMK
