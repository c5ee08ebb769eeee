#include "DdcWriteKeeper.h"

namespace VMK {

void DdcWriteKeeper::hold(const std::wstring& identity, int display, DdcHold reason, ULONGLONG nowTick)
{
    MapLock::Guard guard(lock_);
    for (auto it = held_.begin(); it != held_.end();) {
        // Another monitor now shows on the display (a switch between computers): its writes wait
        // for it, and for it alone.
        if (it->first != identity && it->second.display == display && it->second.reason != DdcHold::Away) {
            if (it->second.writes.empty()) {
                it = held_.erase(it);
                continue;
            }
            it->second.reason = DdcHold::Away;
        }
        ++it;
    }
    Held& held = held_[identity];
    held.display = display;
    held.reason = reason;
    held.sinceTick = nowTick;
}

std::optional<DdcHold> DdcWriteKeeper::reasonOf(int display) const
{
    MapLock::Guard guard(lock_);
    const Held* held = findLocked(display);
    return held ? std::optional<DdcHold>(held->reason) : std::nullopt;
}

ULONGLONG DdcWriteKeeper::heldSince(int display) const
{
    MapLock::Guard guard(lock_);
    const Held* held = findLocked(display);
    return held ? held->sinceTick : 0;
}

bool DdcWriteKeeper::keep(int display, int code, const DdcKeptWrite& write)
{
    MapLock::Guard guard(lock_);
    Held* held = findLocked(display);
    // A look holds only what the ramp took: a write meant for the monitor alone would be lost
    // without a word should the look find nothing.
    if (held == nullptr || held->reason == DdcHold::LookedAt)
        return false;
    keepLocked(*held, code, write);
    return true;
}

bool DdcWriteKeeper::keepCopy(int display, int code, int value)
{
    MapLock::Guard guard(lock_);
    Held* held = findLocked(display);
    if (held == nullptr || (held->reason != DdcHold::LookedAt && held->reason != DdcHold::Enumerating))
        return false;
    DdcKeptWrite write;
    write.value = value;
    write.copy = true;
    keepLocked(*held, code, write);
    return true;
}

DdcWriteKeeper::Writes DdcWriteKeeper::release(int display)
{
    MapLock::Guard guard(lock_);
    for (auto it = held_.begin(); it != held_.end(); ++it) {
        if (it->second.display != display || it->second.reason == DdcHold::Away)
            continue;
        Writes writes = it->second.writes.inOrder();
        held_.erase(it);
        return writes;
    }
    return {};
}

void DdcWriteKeeper::endLook(int display)
{
    MapLock::Guard guard(lock_);
    for (auto it = held_.begin(); it != held_.end(); ++it) {
        if (it->second.display == display && it->second.reason == DdcHold::LookedAt) {
            held_.erase(it);
            return;
        }
    }
}

void DdcWriteKeeper::departAllBut(const std::set<int>& active)
{
    MapLock::Guard guard(lock_);
    for (auto it = held_.begin(); it != held_.end();) {
        Held& held = it->second;
        if (held.reason == DdcHold::Away || active.count(held.display) > 0) {
            ++it;
            continue;
        }
        if (held.writes.empty()) {
            it = held_.erase(it);
            continue;
        }
        held.reason = DdcHold::Away;
        ++it;
    }
}

DdcWriteKeeper::Held* DdcWriteKeeper::findLocked(int display)
{
    for (auto& [identity, held] : held_)
        if (held.display == display && held.reason != DdcHold::Away)
            return &held;
    return nullptr;
}

const DdcWriteKeeper::Held* DdcWriteKeeper::findLocked(int display) const
{
    return const_cast<DdcWriteKeeper*>(this)->findLocked(display);
}

void DdcWriteKeeper::keepLocked(Held& held, int code, DdcKeptWrite write)
{
    if (const DdcKeptWrite* earlier = held.writes.find(code))
        write.before = earlier->before;
    held.writes.keep(code, std::move(write));
}

} // namespace VMK
