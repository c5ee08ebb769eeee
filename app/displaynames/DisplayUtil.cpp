/*
 * Composes display names from the plug-in's active records: formatName labels one monitor, and
 * composedName prefixes the position when two or more displays are active. idByName maps a name
 * back by composing each name again. Every call queries the plug-in afresh, so positions follow
 * its current order.
 */
#include "DisplayUtil.h"

namespace VMK {
namespace {

std::wstring cut(std::wstring text, size_t length)
{
    if (text.size() > length)
        text.resize(length);
    return text;
}

} // namespace

std::wstring DisplayUtil::formatName(const DisplayInfo& record)
{
    return cut(record.monitorName + L"(" + record.serialNumber + L")", kMaxNameLength);
}

bool DisplayUtil::getDisplayIds(std::list<DisplayInfo>& records)
{
    records.clear();
    if (!m_displays || !m_displays->getActiveDisplayInfos(records))
        return false;
    // A plug-in that answers true with no records still counts as failure.
    return !records.empty();
}

int DisplayUtil::indexOf(DWORD display)
{
    std::list<DisplayInfo> records;
    getDisplayIds(records);
    int position = 1;
    for (const DisplayInfo& record : records) {
        if (static_cast<DWORD>(record.displayId) == display)
            return position;
        ++position;
    }
    return 1;
}

std::wstring DisplayUtil::composedName(const DisplayInfo& record)
{
    const std::wstring label = formatName(record);
    const DWORD id = static_cast<DWORD>(record.displayId);
    std::list<DisplayInfo> records;
    if (!getDisplayIds(records) || records.size() < 2)
        return cut(label, kMaxNameLength);
    std::wstring prefix = std::to_wstring(indexOf(id));
    if (record.sharesAdapter) {
        // Example: a display at position 2 sharing its adapter with the display at position 1 gets
        // "2|1"; its own entry in the adapter list is skipped.
        for (std::int32_t other : record.adapterDisplays) {
            if (static_cast<DWORD>(other) != id)
                prefix += L"|" + std::to_wstring(indexOf(static_cast<DWORD>(other)));
        }
        // Only the prefix is cut to its limit here; the joined name is cut again below.
        prefix = cut(prefix, kMaxPrefixLength);
    }
    return cut(prefix + L" - " + label, kMaxNameLength);
}

std::wstring DisplayUtil::getDisplayName(DWORD display)
{
    DisplayInfo record;
    if (!m_displays || !m_displays->getDisplayInfo(display, record) || !record.isActive)
        return {};
    return composedName(record);
}

void DisplayUtil::getDisplayNames(std::list<std::wstring>& names)
{
    names.clear();
    std::list<DisplayInfo> records;
    getDisplayIds(records);
    for (const DisplayInfo& record : records) {
        if (record.isActive)
            names.push_back(composedName(record));
    }
}

DWORD DisplayUtil::idByName(const std::wstring& name)
{
    std::list<DisplayInfo> records;
    getDisplayIds(records);
    for (const DisplayInfo& record : records) {
        // Each comparison recomposes a name, which re-reads the active displays to find the
        // positions.
        if (record.isActive && composedName(record) == name)
            return static_cast<DWORD>(record.displayId);
    }
    return 0;
}

} // namespace VMK
