#include "DisplaySetDiff.h"

namespace VMK {

namespace {

size_t activeCount(const DisplayRecordMap& records)
{
    size_t count = 0;
    for (const auto& [id, record] : records)
        count += record.isActive ? 1 : 0;
    return count;
}

} // namespace

bool diffDisplaySets(const DisplayRecordMap& before, const DisplayRecordMap& now,
                     std::vector<DispConfigChangedEventArgs::IdPair>& pairs)
{
    pairs.clear();
    bool changed = false;
    for (const auto& [id, record] : now) {
        if (!record.isActive)
            continue;
        DWORD oldId = 0;
        for (const auto& [previousId, previous] : before)
            if (previous.isActive && previous.modelId == record.modelId && previous.serialNumber == record.serialNumber)
                oldId = previousId;
        pairs.emplace_back(oldId, id);
        changed = changed || oldId != id;
    }
    // A display that went away leaves no pair behind; only the counts tell. When every display
    // is gone, that too is a new set: consumers must drop what they hold for the old ones.
    const size_t activeBefore = activeCount(before);
    const size_t activeNow = activeCount(now);
    if (activeBefore != activeNow)
        changed = true;
    return changed;
}

} // namespace VMK
