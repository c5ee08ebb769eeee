/*
 * Keeps a due tick and a back-off for each display found without DDC/CI, all under one lock;
 * takeLook grants a look and pushes the next one back, and foundWithDdcCi drops the display.
 */
#include "DdcDisplayStates.h"

#include <algorithm>

namespace VMK {

void DdcDisplayStates::foundWithoutDdcCi(int display, ULONGLONG nowTick)
{
    MapLock::Guard guard(lock_);
    Looks& looks = withoutDdcCi_[display];
    // A tracked display keeps its grown back-off; a new one starts at kFirstLookAfterMs, so one
    // found at tick 10000 may be looked at from 12000.
    looks.dueTick = nowTick + looks.backOffMs;
}

void DdcDisplayStates::foundWithDdcCi(int display)
{
    MapLock::Guard guard(lock_);
    withoutDdcCi_.erase(display);
}

bool DdcDisplayStates::takeLook(int display, ULONGLONG nowTick)
{
    MapLock::Guard guard(lock_);
    const auto found = withoutDdcCi_.find(display);
    if (found == withoutDdcCi_.end() || nowTick < found->second.dueTick)
        return false;
    Looks& looks = found->second;
    // Doubles up to the cap: 2000, 4000, 8000, 16000, then 30000 ms, since 32000 would pass it.
    looks.backOffMs = std::min(looks.backOffMs * 2, kLongestLookAfterMs);
    // Until the look has found something, no other is taken.
    looks.dueTick = nowTick + looks.backOffMs;
    return true;
}

std::vector<int> DdcDisplayStates::lookAtEveryOneSoon(ULONGLONG nowTick)
{
    MapLock::Guard guard(lock_);
    std::vector<int> displays;
    for (auto& [display, looks] : withoutDdcCi_) {
        looks.backOffMs = kFirstLookAfterMs;
        looks.dueTick = nowTick;
        displays.push_back(display);
    }
    return displays;
}

void DdcDisplayStates::keepOnly(const std::set<int>& displays)
{
    MapLock::Guard guard(lock_);
    for (auto it = withoutDdcCi_.begin(); it != withoutDdcCi_.end();)
        it = displays.count(it->first) ? std::next(it) : withoutDdcCi_.erase(it);
}

} // namespace VMK
