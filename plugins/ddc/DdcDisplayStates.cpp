#include "DdcDisplayStates.h"

#include <algorithm>

namespace VMK {

void DdcDisplayStates::beginEnumeration(int display)
{
    MapLock::Guard guard(lock_);
    enumerating_.try_emplace(display);
}

bool DdcDisplayStates::isEnumerating(int display) const
{
    MapLock::Guard guard(lock_);
    return enumerating_.count(display) > 0;
}

std::vector<std::pair<int, int>> DdcDisplayStates::finishEnumeration(int display)
{
    MapLock::Guard guard(lock_);
    const auto found = enumerating_.find(display);
    if (found == enumerating_.end())
        return {};
    std::vector<std::pair<int, int>> writes = found->second.inOrder();
    enumerating_.erase(found);
    return writes;
}

bool DdcDisplayStates::keepWrite(int display, int code, int value)
{
    MapLock::Guard guard(lock_);
    const auto found = enumerating_.find(display);
    if (found == enumerating_.end())
        return false;
    found->second.keep(code, value);
    return true;
}

void DdcDisplayStates::foundWithoutDdcCi(int display, ULONGLONG nowTick)
{
    MapLock::Guard guard(lock_);
    Looks& looks = withoutDdcCi_[display];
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
    if (found == withoutDdcCi_.end() || nowTick < found->second.dueTick || enumerating_.count(display) > 0)
        return false;
    Looks& looks = found->second;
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
    for (auto it = enumerating_.begin(); it != enumerating_.end();)
        it = displays.count(it->first) ? std::next(it) : enumerating_.erase(it);
    for (auto it = withoutDdcCi_.begin(); it != withoutDdcCi_.end();)
        it = displays.count(it->first) ? std::next(it) : withoutDdcCi_.erase(it);
}

} // namespace VMK
