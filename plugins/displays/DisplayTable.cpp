/*
 * Answers display questions from a private copy of the record map. activeIds() gives the ascending
 * ids of active records, which resolve() and displayIndex() use for 1-based numbering. screenOf()
 * maps a display to the first active record whose clone list contains it, and screens(),
 * screenIndex() and screenId() build on that mapping. findByUid() and findByModelSerial() scan the
 * same map in id order.
 */
#include "DisplayTable.h"

#include "DisplayIdentity.h"

#include <algorithm>

namespace VMK {

const DisplayInfo* DisplayTable::find(DWORD id) const
{
    const auto it = records_.find(id);
    return it == records_.end() ? nullptr : &it->second;
}

bool DisplayTable::isActive(DWORD id) const
{
    const DisplayInfo* record = find(id);
    return record != nullptr && record->isActive;
}

std::vector<DWORD> DisplayTable::activeIds() const
{
    std::vector<DWORD> ids;
    for (const auto& [id, record] : records_)
        if (record.isActive)
            ids.push_back(id);
    return ids;
}

DWORD DisplayTable::resolve(DWORD argument) const
{
    // Real display ids pass through unchanged; smaller values count among the active displays.
    if (isDisplayId(argument))
        return argument;
    const std::vector<DWORD> active = activeIds();
    // Example: with active ids {0x10001, 0x20003}, argument 2 gives 0x20003, while 0 or 3 give 0.
    if (argument == 0 || argument > active.size())
        return 0;
    return active[argument - 1];
}

DWORD DisplayTable::screenOf(DWORD id) const
{
    for (const auto& [screen, record] : records_) {
        // A record's own id may be in its list, so a display can be its own screen; records_
        // iterates in ascending id, so the lowest listing record wins.
        if (record.isActive && std::find(record.adapterDisplays.begin(), record.adapterDisplays.end(),
                                         static_cast<std::int32_t>(id)) != record.adapterDisplays.end())
            return screen;
    }
    return id;
}

std::list<DisplayInfo> DisplayTable::screens() const
{
    std::list<DisplayInfo> screens;
    std::vector<DWORD> listed;
    for (const auto& [id, record] : records_) {
        if (!record.isActive)
            continue;
        const DWORD screen = screenOf(id);
        // Each screen is listed once, at the first active display that maps to it; a screen id
        // without a record is skipped.
        if (std::find(listed.begin(), listed.end(), screen) != listed.end())
            continue;
        const DisplayInfo* screenRecord = find(screen);
        if (screenRecord == nullptr)
            continue;
        listed.push_back(screen);
        screens.push_back(*screenRecord);
    }
    return screens;
}

int DisplayTable::displayIndex(DWORD id) const
{
    if (!isDisplayId(id))
        return static_cast<int>(id);
    const std::vector<DWORD> active = activeIds();
    const auto it = std::find(active.begin(), active.end(), id);
    // Example: with active {0x10001, 0x20003}, 0x20003 gives 2 and an inactive id gives 1.
    return it == active.end() ? 1 : static_cast<int>(it - active.begin()) + 1;
}

int DisplayTable::screenIndex(DWORD id) const
{
    const DWORD screen = screenOf(id);
    int index = 1;
    for (const DisplayInfo& record : screens()) {
        if (static_cast<DWORD>(record.displayId) == screen)
            return index;
        ++index;
    }
    return 1;
}

DWORD DisplayTable::screenId(int index) const
{
    const std::list<DisplayInfo> list = screens();
    // Index 0 or below counts as 1. Example: with three screens, index 3 gives the third and index
    // 4 gives 0.
    const size_t position = index <= 1 ? 0 : static_cast<size_t>(index - 1);
    if (position >= list.size())
        return 0;
    return static_cast<DWORD>(std::next(list.begin(), static_cast<std::ptrdiff_t>(position))->displayId);
}

DWORD DisplayTable::findByUid(const std::wstring& uid, bool all) const
{
    if (uid.empty())
        return 0;
    for (const auto& [id, record] : records_)
        if ((all || record.isActive) && uidOf(record) == uid)
            return id;
    return 0;
}

DWORD DisplayTable::findByModelSerial(const std::wstring& modelId, const std::wstring& serial, bool all) const
{
    // Only the first inactive match is kept, and only when `all` is set; an active match later in
    // the map still wins over it.
    DWORD inactiveMatch = 0;
    for (const auto& [id, record] : records_) {
        if (record.modelId != modelId || record.serialNumber != serial)
            continue;
        if (record.isActive)
            return id;
        if (all && inactiveMatch == 0)
            inactiveMatch = id;
    }
    return inactiveMatch;
}

std::wstring DisplayTable::uidOf(const DisplayInfo& record)
{
    return displayUidOf(record);
}

} // namespace VMK
