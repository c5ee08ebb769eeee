/*
 * Turns a 128-byte EDID into a display id through the displays plug-in's lookup. taken_ records
 * each id handed out and is never cleared, so identical EDIDs go to distinct displays within one
 * pass.
 */
#include "DisplayIdBinding.h"

#include <IDisplay.h>

#include <algorithm>
#include <list>

namespace VMK {

DWORD DisplayIdBinding::bind(const BYTE* edid)
{
    if (displays_ == nullptr || edid == nullptr)
        return 0;
    const DWORD first = displays_->findByEdid(edid, kEdidSize);
    if (first == 0)
        return 0;
    // The lookup's answer is used while it is free; otherwise the active displays are scanned for
    // another one with the same EDID.
    const DWORD id = taken_.count(first) == 0 ? first : nextUntaken(edid);
    // When every match is taken, the lookup's own id is returned and nothing new is recorded.
    if (id == 0)
        return first;
    taken_.insert(id);
    return id;
}

DWORD DisplayIdBinding::nextUntaken(const BYTE* edid) const
{
    std::list<DisplayInfo> records;
    displays_->getActiveDisplayInfos(records);
    for (const DisplayInfo& record : records) {
        const DWORD id = static_cast<DWORD>(record.displayId);
        // A display whose EDID cannot be read is skipped; a match must equal all 128 bytes.
        BYTE other[kEdidSize] = {};
        if (taken_.count(id) == 0 && displays_->getEdid(id, other, kEdidSize) &&
            std::equal(other, other + kEdidSize, edid))
            return id;
    }
    return 0;
}

} // namespace VMK
