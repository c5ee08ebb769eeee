/*
 * Keeps each display's writes while its one look operation is queued or running, under a lock so
 * that any thread may call.
 */
#include "WritesDuringLook.h"

#include <WorkOperation.h>

namespace VMK {

void WritesDuringLook::lookTaken(int display, std::shared_ptr<WorkOperation> look)
{
    MapLock::Guard guard(lock_);
    // A new look replaces the entry, discarding writes kept for an earlier look.
    kept_[display] = Kept{std::move(look), {}, {}};
}

void WritesDuringLook::written(int display, int code, int value)
{
    MapLock::Guard guard(lock_);
    const auto found = kept_.find(display);
    if (found == kept_.end())
        return;
    // A write arriving after the look finished drops the entry, so later writes are not kept.
    if (!underWay(found->second)) {
        kept_.erase(found);
        return;
    }
    Kept& kept = found->second;
    // Writes 16=50, 18=30, 16=70 are taken as (16,70),(18,30).
    if (kept.newest.insert_or_assign(code, value).second)
        kept.order.push_back(code);
}

std::vector<std::pair<int, int>> WritesDuringLook::take(int display)
{
    MapLock::Guard guard(lock_);
    std::vector<std::pair<int, int>> writes;
    const auto found = kept_.find(display);
    if (found == kept_.end())
        return writes;
    // A look that ended before without finding DDC/CI leaves nothing to carry to a later one.
    if (underWay(found->second)) {
        for (const int code : found->second.order)
            writes.emplace_back(code, found->second.newest.at(code));
    }
    kept_.erase(found);
    return writes;
}

bool WritesDuringLook::underWay(const Kept& kept)
{
    // A null look counts as done.
    const int state = kept.look ? kept.look->getState() : WorkOperation::kStateDone;
    return state == WorkOperation::kStateQueued || state == WorkOperation::kStateRunning;
}

} // namespace VMK
