#include "SelectDispSetting_Tavo.h"

#include "JsonArrayMember.h"
#include "JsonHelper.h"

#include <cwchar>
#include <list>

namespace VMK {
namespace {

// The current display, as every display argument of 0 means.
constexpr DWORD kCurrentDisplay = 0;

// A finished object text with one more member before its closing brace.
std::wstring withMember(const std::wstring& object, const std::list<std::wstring>& members)
{
    std::wstring text = object.substr(0, object.size() - 1);
    for (const std::wstring& member : members)
        text += L"," + member;
    return text + L"}";
}

std::wstring modeObject(const DisplaySetting& mode)
{
    std::list<int> rates;
    mode.getRefreshRates(rates);
    JsonHelper json;
    json.addInt(L"width", static_cast<int>(mode.width));
    json.addInt(L"height", static_cast<int>(mode.height));
    json.addIntList(L"freqs", rates);
    std::wstring text;
    json.toString(text);
    return text;
}

} // namespace

SelectDispSetting_Tavo::SelectDispSetting_Tavo(IDisplay* displays, IDisplaySettings* settings)
    : m_displays(displays), m_settings(settings)
{
}

bool SelectDispSetting_Tavo::getData(std::wstring member, std::wstring& out)
{
    if (member == L"freq") {
        std::list<int> rates;
        m_settings->getRefreshRates(kCurrentDisplay, rates);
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
        out = displaySetting();
        return true;
    }
    return false;
}

std::wstring SelectDispSetting_Tavo::displaySetting() const
{
    DEVMODEW current{};
    current.dmSize = sizeof(current);
    m_settings->getMode(kCurrentDisplay, current);
    JsonHelper json(L"display.setting");
    json.addInt(L"width", static_cast<int>(current.dmPelsWidth));
    json.addInt(L"height", static_cast<int>(current.dmPelsHeight));
    json.addInt(L"freq", static_cast<int>(current.dmDisplayFrequency));
    std::wstring object;
    json.toString(object);

    std::list<DisplaySetting> modes;
    m_settings->getModes(kCurrentDisplay, modes);
    std::list<std::wstring> modeObjects;
    for (const DisplaySetting& mode : modes)
        modeObjects.push_back(modeObject(mode));
    std::list<std::wstring> members;
    AppendJsonArrayMember(members, L"values", modeObjects);
    return withMember(object, members);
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
