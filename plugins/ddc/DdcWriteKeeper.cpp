/*
 * Holds the writes of monitors that cannot take them now, keyed by monitor identity, all under one
 * lock. Each hold names a display and a reason. hold() and departAllBut() pass the holds of
 * displays that lost their monitor through departLocked(): an empty hold is forgotten, one whose
 * identity is not its own moves to gone_, and any other turns Away with its tick. takeGone()
 * drains gone_ together with the Away holds past the bound. keep, release and endLook act on the
 * display's first hold that is not Away.
 */
#include "DdcWriteKeeper.h"

#include <algorithm>
#include <iterator>

namespace VMK {

bool DdcWriteKeeper::hold(const DdcMonitorIdentity& monitor, int display, DdcHold reason, ULONGLONG nowTick)
{
    MapLock::Guard guard(lock_);
    bool writesLeft = false;
    // The new monitor's own entry is skipped by its text, so only other monitors' holds on this
    // display depart; Away holds already left and keep their awaySinceTick.
    for (auto it = held_.begin(); it != held_.end();) {
        // Another monitor now shows on the display (a switch between computers): the writes of
        // the one that showed there wait for it, and for it alone, for a while.
        if (it->first != monitor.text && it->second.display == display && it->second.reason != DdcHold::Away)
            it = departLocked(it, nowTick, writesLeft);
        else
            ++it;
    }
    // operator[] reuses an existing entry for the identity, so a monitor back from Away keeps its
    // writes and its hold is no longer Away; awaySinceTick is cleared because it counts only while
    // away.
    Held& held = held_[monitor.text];
    held.display = display;
    held.reason = reason;
    held.sinceTick = nowTick;
    held.awaySinceTick = 0;
    held.ownIdentity = monitor.own;
    // An empty name leaves a name learned earlier in place.
    if (!monitor.name.empty())
        held.name = monitor.name;
    return writesLeft;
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
    // Copies are taken only during a look or the enumeration that follows it; the copy flag makes
    // a later refusal of the value silent.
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
        // An Away hold is skipped even when its display id matches, since that id may now show
        // another monitor.
        if (it->second.display != display || it->second.reason == DdcHold::Away)
            continue;
        // The writes are copied out before erase, which invalidates the iterator.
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
        // Only a LookedAt hold is dropped; an Enumerating or Busy hold of the same display stays.
        if (it->second.display == display && it->second.reason == DdcHold::LookedAt) {
            held_.erase(it);
            return;
        }
    }
}

bool DdcWriteKeeper::departAllBut(const std::set<int>& active, ULONGLONG nowTick)
{
    MapLock::Guard guard(lock_);
    bool writesLeft = false;
    for (auto it = held_.begin(); it != held_.end();) {
        if (it->second.reason == DdcHold::Away || active.count(it->second.display) > 0)
            ++it;
        else
            it = departLocked(it, nowTick, writesLeft);
    }
    return writesLeft;
}

std::vector<DdcWriteKeeper::Gone> DdcWriteKeeper::takeGone(ULONGLONG nowTick, ULONGLONG awayBoundMs,
                                                           ULONGLONG& nextTick)
{
    MapLock::Guard guard(lock_);
    // gone_ is cleared after the move so the next takeGone starts from an empty list.
    std::vector<Gone> gone = std::move(gone_);
    gone_.clear();
    nextTick = 0;
    for (auto it = held_.begin(); it != held_.end();) {
        const Held& held = it->second;
        if (held.reason != DdcHold::Away) {
            ++it;
            continue;
        }
        // With awaySinceTick 10000 and a bound of 5000, the hold is due at 15000: at 12000
        // nextTick becomes 15000 unless an earlier due tick was seen; from 15000 on it is taken.
        const ULONGLONG dueTick = held.awaySinceTick + awayBoundMs;
        if (nowTick < dueTick) {
            nextTick = nextTick == 0 ? dueTick : std::min(nextTick, dueTick);
            ++it;
            continue;
        }
        gone.push_back(Gone{held.display, held.writes.inOrder(), held.name});
        it = held_.erase(it);
    }
    return gone;
}

DdcWriteKeeper::HeldMap::iterator DdcWriteKeeper::departLocked(HeldMap::iterator it, ULONGLONG nowTick,
                                                               bool& writesLeft)
{
    Held& held = it->second;
    // A hold with nothing kept is erased without setting writesLeft.
    if (held.writes.empty())
        return held_.erase(it);
    writesLeft = true;
    // Its identity passes to whichever monitor is next shown on its display: what was asked for
    // it must not reach that one.
    if (!held.ownIdentity) {
        gone_.push_back(Gone{held.display, held.writes.inOrder(), held.name});
        return held_.erase(it);
    }
    held.reason = DdcHold::Away;
    held.awaySinceTick = nowTick;
    // The hold stays in the map, so the caller moves on to the next entry.
    return std::next(it);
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
    // Shares the lookup with the non-const overload; the result is handed back as const.
    return const_cast<DdcWriteKeeper*>(this)->findLocked(display);
}

void DdcWriteKeeper::keepLocked(Held& held, int code, DdcKeptWrite write)
{
    // Carries the earliest before forward, so before always names what the cache held before the
    // first value kept for the code, not before the previous kept one.
    if (const DdcKeptWrite* earlier = held.writes.find(code))
        write.before = earlier->before;
    held.writes.keep(code, std::move(write));
}

} // namespace VMK
