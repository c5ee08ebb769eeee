// The feature hotkeys' members of the brand's "display" view model.
#include "DisplayVM_Tavo.h"

#include "hotkeys/HotkeyMembers.h"

namespace VMK {
namespace {

// Turns HotkeyMembers' optional result into the callers' pair. No value means the member is not a
// hotkey member and falls through to the display members; a value becomes the request's answer.
bool settle(const std::optional<bool>& handled, bool& answer)
{
    answer = handled.value_or(false);
    return handled.has_value();
}

} // namespace

bool DisplayVM_Tavo::getHotkeyData(const std::wstring& member, std::wstring& out, bool& answer)
{
    return settle(HotkeyMembers(displays()).getData(member, out), answer);
}

bool DisplayVM_Tavo::setHotkeyData(const std::wstring& member, const std::wstring& value, bool& answer)
{
    HotkeyMembers members(displays(), ddc());
    const std::optional<bool> handled = members.setData(member, value);
    // A refusal goes to the page under the setting it names, or under "hotkeys.<member>" when it
    // names none, even when the member was handled.
    if (!members.refusal().empty())
        tellRefused(members.refusedSetting().empty() ? L"hotkeys." + member : members.refusedSetting(), value,
                    members.refusal());
    return settle(handled, answer);
}

bool DisplayVM_Tavo::callHotkey(const std::wstring& command, const std::wstring& arguments, std::wstring&, bool& answer)
{
    return settle(HotkeyMembers(displays()).call(command, arguments), answer);
}

} // namespace VMK
