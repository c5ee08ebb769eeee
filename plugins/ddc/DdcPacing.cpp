/*
 * Keeps the last tick and delay of one display's transactions under a lock. set() records a new
 * pause and bumps a change count; finish() stores its values only when no set() came after the
 * snapshot it was given.
 */
#include "DdcPacing.h"

#include <cstdint>

namespace VMK {

DdcPacing::DdcPacing()
{
    state_.lastTick = now();
}

DWORD DdcPacing::now() noexcept
{
    return static_cast<DWORD>(GetTickCount64());
}

DdcPacing::State DdcPacing::snapshot() const
{
    MapLock::Guard guard(lock_);
    return state_;
}

void DdcPacing::set(DWORD delay)
{
    MapLock::Guard guard(lock_);
    state_.lastTick = now();
    state_.delay = delay;
    ++state_.changes;
}

void DdcPacing::finish(const State& begun, DWORD lastTick, DWORD delay)
{
    MapLock::Guard guard(lock_);
    if (state_.changes != begun.changes)
        return;
    state_.lastTick = lastTick;
    state_.delay = delay;
}

DWORD DdcPacing::remaining(const State& state, DWORD now) noexcept
{
    // The tick count wraps every 49.7 days; the distance is taken modulo 2^32 either way.
    const auto difference = static_cast<int32_t>(state.lastTick - now);
    // The distance counts in either direction: lastTick 5000 and now 5030 give 30 elapsed, so a
    // delay of 100 leaves 70.
    const int64_t elapsed = difference < 0 ? -static_cast<int64_t>(difference) : difference;
    if (elapsed > 0x7FFFFFFF)
        return state.delay;
    if (elapsed >= state.delay)
        return 0;
    return state.delay - static_cast<DWORD>(elapsed);
}

} // namespace VMK
