#include "DdcAskedValues.h"

#include "VCPCache.h"

namespace VMK {

void DdcAskedValues::asked(int display, int code, int value, int sequence, bool sentAgain)
{
    MapLock::Guard guard(lock_);
    Asked& entry = asked_[{display, code}];
    // Two callers may write in the other order than they numbered their values.
    if (entry.sequence != 0 && !VCPCache::isNewer(sequence, entry.sequence))
        return;
    entry = Asked{value, sequence, false, sentAgain};
}

void DdcAskedValues::sent(int display, int code, int value, ULONGLONG nowTick)
{
    MapLock::Guard guard(lock_);
    const auto found = asked_.find({display, code});
    // An older value on its way after a newer one was asked says nothing of the newer one.
    if (found != asked_.end() && found->second.value == value)
        found->second.sentTick = nowTick;
}

void DdcAskedValues::read(int display, int code, int value, int sequence)
{
    MapLock::Guard guard(lock_);
    const auto found = asked_.find({display, code});
    if (found != asked_.end() && VCPCache::isNewer(sequence, found->second.sequence) && found->second.value == value)
        found->second.returned = true;
}

bool DdcAskedValues::sendOnceMore(int display, int code, int value, int sequence, int& asked) const
{
    MapLock::Guard guard(lock_);
    const auto found = asked_.find({display, code});
    if (found == asked_.end())
        return false;
    const Asked& entry = found->second;
    // A read asked for before the write tells nothing of it; a newer write has its own read-back.
    if (!VCPCache::isNewer(sequence, entry.sequence) || entry.returned || entry.sentAgain || entry.value == value)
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
    // A read asked for before the write knows nothing of it; once a read returned the value, a
    // different one came from the monitor's own menu.
    if (entry.sentTick == 0 || entry.returned || entry.value == value || !VCPCache::isNewer(sequence, entry.sequence))
        return false;
    believedFrom = entry.sentTick + kOldAnswerBoundMs;
    return nowTick < believedFrom;
}

} // namespace VMK
