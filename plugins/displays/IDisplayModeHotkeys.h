#pragma once
// What the displays plug-in asks of its display-mode hotkey manager: mode changes of one
// display, the hotkey table and the hotkeys pressed.
#include "HotkeySetting.h"

#include <windows.h>

namespace VMK {

class IDisplayModeHotkeys {
public:
    virtual ~IDisplayModeHotkeys() = default;
    // Changes the display's resolution and refresh rate (0 keeps a value); true when it did.
    virtual bool changeMode(DWORD display, int width, int height, int refreshRate) = 0;
    // Whether the system took the combination; what became of its settings comes with the
    // table's entry (HotkeySetting::stored).
    [[nodiscard]] virtual bool registerHotkey(int id, int modifiers, int virtualKey, const wchar_t* name) = 0;
    virtual bool getHotkey(int id, HotkeySetting& hotkey) = 0;
    // While off, pressed hotkeys do nothing.
    virtual void setEnabled(bool enabled) = 0;
    // A hotkey message arrived with these modifiers and this virtual key.
    virtual void onHotkey(int modifiers, int virtualKey) = 0;
};

} // namespace VMK
