#pragma once
// The text the user interface shows for a hotkey combination.
#include <string>

namespace VMK {

class IDisplaySettings2 {
public:
    // "Ctrl + Shift + Alt + Win + <key>" with the parts the modifiers hold.
    virtual void getHotkeyText(std::wstring& text, int modifiers, int virtualKey) = 0;

protected:
    ~IDisplaySettings2() = default;
};

} // namespace VMK
