/*
 * Keeps, under a mutex, at most one injected HRESULT per WMI step; a later fail replaces the
 * earlier one and clear removes it.
 */
#include "sim/WmiFaults.h"

namespace sim {

void WmiFaults::fail(Step step, uint32_t hresult)
{
    std::lock_guard lock(mutex_);
    failures_[step] = hresult;
}

void WmiFaults::clear(Step step)
{
    std::lock_guard lock(mutex_);
    failures_.erase(step);
}

std::optional<uint32_t> WmiFaults::failure(Step step) const
{
    std::lock_guard lock(mutex_);
    const auto found = failures_.find(step);
    if (found == failures_.end())
        return std::nullopt;
    return found->second;
}

} // namespace sim
