/*
 * Makes menu display names from the displays plug-in's records.
 */
#include "DisplayUtil.h"

namespace VMK {

std::wstring DisplayUtil::formatName(const DisplayInfo& record)
{
    return record.monitorName.empty() ? L"Generic Display" : record.monitorName;
}

std::wstring DisplayUtil::getDisplayName(DWORD display)
{
    DisplayInfo record;
    if (!m_displays || !m_displays->getDisplayInfo(display, record) || !record.isActive)
        return {};
    std::list<DisplayInfo> active;
    m_displays->getActiveDisplayInfos(active);
    const std::wstring name = formatName(record);
    // The position prefix appears only with several active displays; when getDisplayIndex returns
    // 2, this gives "2 - <name>".
    if (active.size() <= 1)
        return name;
    return std::to_wstring(m_displays->getDisplayIndex(display)) + L" - " + name;
}

} // namespace VMK
