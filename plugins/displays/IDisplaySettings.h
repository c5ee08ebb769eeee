#pragma once
// The display modes of the displays plug-in: the resolutions and refresh rates a display
// offers, its current mode, mode changes and the display-mode hotkeys. A display argument
// follows the rule of IDisplay.
#include "DisplaySetting.h"
#include "HotkeySetting.h"

#include <windows.h>

#include <list>

namespace VMK {

class IDisplaySettings {
public:
    virtual ~IDisplaySettings() = default;

    // The display's resolutions in ascending width, then height; an unknown display leaves the
    // list as it is. True.
    virtual bool getModes(DWORD display, std::list<DisplaySetting>& modes) = 0;
    // Appends the rates of the current resolution; false when the display does not list it.
    virtual bool getRefreshRates(DWORD display, std::list<int>& rates) = 0;
    // Applies the mode (and stores it); true only when Windows reports success.
    virtual bool setMode(DWORD display, DEVMODEW& mode) = 0;
    // The current mode; false for an unknown display or a source without one.
    virtual bool getMode(DWORD display, DEVMODEW& mode) = 0;
    // Queues the change on the plug-in's own thread; always false (the outcome comes later).
    virtual bool changeMode(DWORD display, int width, int height, int refreshRate) = 0;
    // The display-mode hotkeys; false (or nothing) while there is no hotkey manager. Whether the
    // combination's settings were written comes with the entry getHotkey() copies out.
    [[nodiscard]] virtual bool registerHotkey(int id, int modifiers, int virtualKey, const wchar_t* name) = 0;
    virtual bool getHotkey(int id, HotkeySetting& hotkey) = 0;
    virtual void setHotkeysEnabled(bool enabled) = 0;
};

} // namespace VMK
