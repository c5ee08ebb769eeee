#include "SelectDispSetting_Tavo.h"

#include "DisplaySettingReply.h"
#include "JsonHelper.h"

#include <cwchar>
#include <list>

namespace VMK {
namespace {

// The current display, as every display argument of 0 means.
constexpr DWORD kSelectedCurrentDisplay = 0;

} // namespace

SelectDispSetting_Tavo::SelectDispSetting_Tavo(IDisplay* displays, IDisplaySettings* settings)
    : m_displays(displays), m_settings(settings)
{
}

bool SelectDispSetting_Tavo::getData(std::wstring member, std::wstring& out)
{
    if (member == L"freq") {
        std::list<int> rates;
        m_settings->getRefreshRates(kSelectedCurrentDisplay, rates);
        JsonHelper json(L"freq");
        json.addInt(L"value", static_cast<int>(m_refreshRate));
        json.addIntList(L"values", rates);
        return json.toString(out);
    }
    if (member == L"res") {
        JsonHelper json(L"res");
        json.addInt(L"width", static_cast<int>(m_width));
        json.addInt(L"height", static_cast<int>(m_height));
        return json.toString(out);
    }
    if (member == L"display.setting") {
        out = DisplaySettingReply(*m_settings, kSelectedCurrentDisplay);
        return true;
    }
    return false;
}

bool SelectDispSetting_Tavo::setData(std::wstring member, const std::wstring& value)
{
    unsigned* field = member == L"width"    ? &m_width
                      : member == L"height" ? &m_height
                      : member == L"freq"   ? &m_refreshRate
                                            : nullptr;
    if (!field)
        return false;
    *field = static_cast<unsigned>(std::wcstoul(value.c_str(), nullptr, 10));
    return true;
}

bool SelectDispSetting_Tavo::call(std::wstring member, const std::wstring& arguments, std::wstring&)
{
    if (member != L"change_setting")
        return false;
    unsigned width = 0;
    unsigned height = 0;
    unsigned rate = 0;
    std::swscanf(arguments.c_str(), L"%u,%u,%u", &width, &height, &rate);
    m_width = width;
    m_height = height;
    m_refreshRate = rate;
    return true;
}

std::unique_ptr<IHtmlMsgBoxVM> CreateDisplaySettingConfirmationVM(IDisplay& displays, IDisplaySettings& settings)
{
    return std::make_unique<SelectDispSetting_Tavo>(&displays, &settings);
}

} // namespace VMK
