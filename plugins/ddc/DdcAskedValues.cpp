#include "DdcAskedValues.h"

#include "VCPCache.h"

#include <algorithm>

namespace VMK {

void DdcAskedValues::asked(int display, int code, int value, int sequence, std::optional<int> before, bool sentAgain)
{
    MapLock::Guard guard(lock_);
    Asked& entry = asked_[{display, code}];
    // Two callers may write in the other order than they numbered their values.
    if (entry.sequence != 0 && !VCPCache::isNewer(sequence, entry.sequence))
        return;
    // A drag is one series: what the monitor held before its first value stays the old answer.
    if (entry.sequence == 0 || entry.settled) {
        entry.before = before;
        entry.sentSince.clear();
    }
    entry.sentSince.insert(value);
    entry.wayRead.reset();
    entry.value = value;
    entry.sequence = sequence;
    entry.settled = false;
    entry.sentAgain = sentAgain;
    // The bound counts from the person's write, which a value sent once more keeps.
    if (!sentAgain)
        entry.sentTick = 0;
}

void DdcAskedValues::sent(int display, int code, int value, ULONGLONG nowTick)
{
    MapLock::Guard guard(lock_);
    const auto found = asked_.find({display, code});
    // An older value on its way after a newer one was asked says nothing of the newer one.
    if (found != asked_.end() && found->second.value == value && found->second.sentTick == 0)
        found->second.sentTick = nowTick;
}

void DdcAskedValues::read(int display, int code, int value, int sequence)
{
    MapLock::Guard guard(lock_);
    const auto found = asked_.find({display, code});
    if (found == asked_.end() || !VCPCache::isNewer(sequence, found->second.sequence))
        return;
    Asked& entry = found->second;
    // A value from before that is believed (the bound passed) leaves the series open: the next
    // write still finds the monitor on a value this program had asked for.
    if (entry.value == value || !fromBefore(entry, value))
        entry.settled = true;
}

bool DdcAskedValues::sendOnceMore(int display, int code, int value, int sequence, int& asked) const
{
    MapLock::Guard guard(lock_);
    const auto found = asked_.find({display, code});
    if (found == asked_.end())
        return false;
    const Asked& entry = found->second;
    // A read asked for before the write tells nothing of it; a newer write has its own read-back.
    if (!VCPCache::isNewer(sequence, entry.sequence) || entry.settled || entry.sentAgain || entry.value == value ||
        !fromBefore(entry, value))
        return false;
    asked = entry.value;
    return true;
}

bool DdcAskedValues::contradictsFreshWrite(int display, int code, int value, int sequence, ULONGLONG nowTick,
                                           ULONGLONG& believedFrom) const
{
    MapLock::Guard guard(lock_);
    const auto found = asked_.find({display, code});
    if (found == asked_.end())
        return false;
    const Asked& entry = found->second;
    if (entry.value == value || !fromBefore(entry, value) || !underWay(entry, sequence, nowTick))
        return false;
    believedFrom = entry.sentTick + kOldAnswerBoundMs;
    return true;
}

bool DdcAskedValues::onItsWay(int display, int code, int value, int sequence, ULONGLONG nowTick)
{
    MapLock::Guard guard(lock_);
    const auto found = asked_.find({display, code});
    if (found == asked_.end())
        return false;
    Asked& entry = found->second;
    // The values from before and the ones sent are the old answers' rule; a series begun before
    // the code was ever read has no known start to be on the way from.
    if (!entry.before || fromBefore(entry, value) || !underWay(entry, sequence, nowTick) || !withinTheWay(entry, value))
        return false;
    return !standsAt(entry, value, nowTick);
}

bool DdcAskedValues::passingSentValue(int display, int code, int value, int sequence, ULONGLONG nowTick)
{
    MapLock::Guard guard(lock_);
    const auto found = asked_.find({display, code});
    if (found == asked_.end())
        return false;
    Asked& entry = found->second;
    // The value from before and the last one asked are no values on the way; a value sent once
    // more is not sent a third time, so its read-back has nothing to decide.
    if (!entry.before || entry.sentAgain || value == entry.value || value == *entry.before ||
        entry.sentSince.count(value) == 0 || !underWay(entry, sequence, nowTick) || !withinTheWay(entry, value))
        return false;
    return !standsAt(entry, value, nowTick);
}

bool DdcAskedValues::withinTheWay(const Asked& entry, int value)
{
    const auto [lowest, highest] = std::minmax_element(entry.sentSince.begin(), entry.sentSince.end());
    return value > std::min(*entry.before, *lowest) && value < std::max(*entry.before, *highest);
}

bool DdcAskedValues::standsAt(Asked& entry, int value, ULONGLONG nowTick)
{
    // Two reads in a row on one value, a while apart: the monitor stands there.
    if (entry.wayRead == value && nowTick >= entry.wayTick + kStandingApartMs)
        return true;
    if (entry.wayRead != value) {
        entry.wayRead = value;
        entry.wayTick = nowTick;
    }
    return false;
}

bool DdcAskedValues::underWay(const Asked& entry, int sequence, ULONGLONG nowTick)
{
    // A read asked for before the write knows nothing of it; once a read agreed, or a value
    // came from the monitor's own menu, there is no lag left to wait out.
    return entry.sentTick != 0 && !entry.settled && VCPCache::isNewer(sequence, entry.sequence) &&
           nowTick < entry.sentTick + kOldAnswerBoundMs;
}

bool DdcAskedValues::fromBefore(const Asked& entry, int value)
{
    // Written before its value was ever read: any answer may be the one from before.
    return !entry.before || *entry.before == value || entry.sentSince.count(value) != 0;
}

} // namespace VMK
