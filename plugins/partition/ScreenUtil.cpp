#include "ScreenUtil.h"

#include <IDisplay.h>

#include <list>

namespace VMK {

void ScreenUtil::displayName(DWORD display, std::wstring& name)
{
    name.clear();
    DisplayInfo record;
    if (m_displays != nullptr && m_displays->getDisplayInfo(display, record) && record.isActive)
        formatDisplayName(record, name);
}

void ScreenUtil::formatDisplayName(const DisplayInfo& record, std::wstring& name)
{
    const std::wstring label = displayLabel(record);
    std::list<DisplayInfo> screens;
    if (m_displays != nullptr && m_displays->getScreenInfos(screens) && screens.size() >= 2)
        name = std::to_wstring(m_displays->getScreenIndex(static_cast<DWORD>(record.displayId))) + L" - " + label;
    else
        name = label;
    if (name.size() > kMaxNameLength)
        name.resize(kMaxNameLength);
}

std::wstring ScreenUtil::displayLabel(const DisplayInfo& record)
{
    if (record.monitorName.empty())
        return L"Generic Display";
    if (record.serialNumber.empty())
        return record.monitorName;
    return record.monitorName + L"(" + record.serialNumber + L")";
}

} // namespace VMK
