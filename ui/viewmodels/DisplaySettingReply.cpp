/*
 * Builds the "display.setting" JSON text in three steps. First it writes the current mode's size
 * and rate from getMode. Then modeObject turns each mode that getModes lists into an object with
 * its refresh rates. JsonHelper closes the first object itself, so withMembers reopens that text
 * and appends the "values" array before the closing brace.
 */
#include "DisplaySettingReply.h"

#include "JsonArrayMember.h"
#include "JsonHelper.h"

#include <list>

namespace VMK {
namespace {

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

// A finished object text with more members before its closing brace.
std::wstring withMembers(const std::wstring& object, const std::list<std::wstring>& members)
{
    // Drops the last character, which must be the closing brace; e.g. {"a":1} with member "b":[..]
    // becomes {"a":1,"b":[..]}.
    std::wstring text = object.substr(0, object.size() - 1);
    for (const std::wstring& member : members)
        text += L"," + member;
    return text + L"}";
}

} // namespace

std::wstring DisplaySettingReply(IDisplaySettings& settings, DWORD display)
{
    DEVMODEW current{};
    current.dmSize = sizeof(current);
    // A failed read zeroes the whole struct, so width, height and freq all go out as 0 rather than
    // as partly filled fields.
    if (!settings.getMode(display, current))
        current = DEVMODEW{};
    JsonHelper json(L"display.setting");
    json.addInt(L"width", static_cast<int>(current.dmPelsWidth));
    json.addInt(L"height", static_cast<int>(current.dmPelsHeight));
    json.addInt(L"freq", static_cast<int>(current.dmDisplayFrequency));
    std::wstring object;
    json.toString(object);

    std::list<DisplaySetting> modes;
    settings.getModes(display, modes);
    std::list<std::wstring> modeObjects;
    for (const DisplaySetting& mode : modes)
        modeObjects.push_back(modeObject(mode));
    std::list<std::wstring> members;
    AppendJsonArrayMember(members, L"values", modeObjects);
    return withMembers(object, members);
}

} // namespace VMK
