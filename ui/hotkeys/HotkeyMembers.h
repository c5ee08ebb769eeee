#pragma once
// The hotkeys page's members of the display view model ("hotkeys." and "hotkey." names): the
// user's switch for all the brand's hotkeys, each feature's switch and cycle list, the readable
// combinations, and the key capture, which the main dialog carries out on the WM_COMMANDs posted
// here. Called on the dialog's thread.
#include <SaveAnswer.h>
#include <ValueCheck.h>

#include <optional>
#include <string>

namespace VMK {

class IDdc;
class IDisplay;

class HotkeyMembers {
public:
    // The displays plug-in, not owned; null answers every member false. The DDC/CI plug-in, when
    // given, tells which values the current monitor lists for a feature's code.
    explicit HotkeyMembers(IDisplay* displays, IDdc* ddc = nullptr) : m_displays(displays), m_ddc(ddc) {}

    // Each answers nullopt for a member that is none of the hotkeys', else whether it was done.
    std::optional<bool> getData(const std::wstring& member, std::wstring& out);
    std::optional<bool> setData(const std::wstring& member, const std::wstring& value);
    // Why the last setData refused a value (one a feature's hotkey could not cycle through, or a
    // change the settings did not keep); empty when it did not.
    const std::wstring& refusal() const noexcept { return m_refusal; }
    // The page's setting the refusal names, when it is not the member's own ("hotkeys." and the
    // member): a removal is told as the value field's, where the value was typed.
    const std::wstring& refusedSetting() const noexcept { return m_refusedSetting; }
    // The rule for a value a feature's hotkey writes to the monitor: a whole number of the
    // feature's width (0 to 255, a non-continuous VCP value's byte, where the brand's values
    // carry no second byte) and, where the current monitor lists values for the feature's code,
    // one of those.
    ValueCheck checkCycleValue(int feature, const std::wstring& text);
    std::optional<bool> call(const std::wstring& member, const std::wstring& arguments);

    // {"name":"hotkey.combos","supported":"1","hotkeys":{<name>:{"value":<text>,"supported":"1",
    // "registered":"1","stored":"1"},...}} with every hotkey of the name table in its order; the
    // text is empty for a hotkey without a key or modifier. "registered" and "stored" come with a
    // hotkey the plug-in holds: whether the system took its combination (another program may
    // hold it) and whether its settings were written, with "reason" when they were not.
    bool collectHotkeyCombos(std::wstring& out);

private:
    // Keeps the reason of a change the settings did not keep; false for it.
    bool answered(const SaveAnswer& answer, const std::wstring& setting = {});

    IDisplay* m_displays; // not owned
    IDdc* m_ddc;          // not owned; may be null
    std::wstring m_refusal;
    std::wstring m_refusedSetting;
};

} // namespace VMK
