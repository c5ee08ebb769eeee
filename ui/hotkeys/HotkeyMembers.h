#pragma once
// The hotkeys page's members of the display view model ("hotkeys." and "hotkey." names): the
// user's switch for all the brand's hotkeys, each feature's switch and cycle list, the readable
// combinations, and the key capture, which the main dialog carries out on the WM_COMMANDs posted
// here. Called on the dialog's thread.
#include <optional>
#include <string>

namespace VMK {

class IDisplay;

class HotkeyMembers {
public:
    // The displays plug-in, not owned; null answers every member false.
    explicit HotkeyMembers(IDisplay* displays) : m_displays(displays) {}

    // Each answers nullopt for a member that is none of the hotkeys', else whether it was done.
    std::optional<bool> getData(const std::wstring& member, std::wstring& out);
    std::optional<bool> setData(const std::wstring& member, const std::wstring& value);
    std::optional<bool> call(const std::wstring& member, const std::wstring& arguments);

    // {"name":"hotkey.combos","supported":"1","hotkeys":{<name>:{"value":<text>,"supported":"1"},
    // ...}} with every hotkey of the name table in its order; the text is empty for a hotkey
    // without a key or modifier.
    bool collectHotkeyCombos(std::wstring& out);

private:
    IDisplay* m_displays; // not owned
};

} // namespace VMK
