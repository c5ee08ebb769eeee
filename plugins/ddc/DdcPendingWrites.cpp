#include "DdcPendingWrites.h"

#include "VCPCache.h"

namespace VMK {

uint64_t DdcPendingWrites::keyOf(int display, int code) noexcept
{
    return uint64_t{static_cast<uint32_t>(display)} << 32 | static_cast<uint32_t>(code);
}

void DdcPendingWrites::carry(int code, const DdcWriteRequest& request)
{
    if (request.sequence == 0)
        return;
    MapLock::Guard guard(lock_);
    auto [entry, inserted] = newest_.try_emplace(keyOf(request.display, code), request.sequence);
    // Two callers may post in the other order than they numbered their values.
    if (!inserted && VCPCache::isNewer(request.sequence, entry->second))
        entry->second = request.sequence;
}

bool DdcPendingWrites::overtaken(int code, const DdcWriteRequest& request) const
{
    if (request.sequence == 0)
        return false;
    MapLock::Guard guard(lock_);
    const auto entry = newest_.find(keyOf(request.display, code));
    return entry != newest_.end() && VCPCache::isNewer(entry->second, request.sequence);
}

void DdcPendingWrites::settle(int code, const DdcWriteRequest& request)
{
    if (request.sequence == 0)
        return;
    MapLock::Guard guard(lock_);
    const auto entry = newest_.find(keyOf(request.display, code));
    if (entry != newest_.end() && entry->second == request.sequence)
        newest_.erase(entry);
}

} // namespace VMK
