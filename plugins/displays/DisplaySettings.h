#pragma once
// The displays plug-in's display modes (IDisplaySettings): the mode list of every display it
// has enumerated, kept in a cache, the current mode, mode changes, and the display-mode hotkeys,
// which it passes to the plug-in's hotkey manager.
//
// The operations take no lock of their own: records come through IDisplay (copied under the
// plug-in's record lock) and mode lists from the cache under its lock.
#include "DisplayId.h"
#include "IDisplay.h"
#include "IDisplayModeHotkeys.h"
#include "IDisplaySettings.h"

#include <MapLock.h>

#include <list>
#include <map>
#include <string>

namespace VMK {

class DisplaySettings : public IDisplaySettings {
public:
    // `displays` answers for records and runs jobs on the plug-in's thread; it outlives this.
    explicit DisplaySettings(IDisplay& displays) : m_displays(displays) {}

    // The modes Windows offers for a display source, one entry per resolution with every rate
    // it comes at, in ascending width, then height. Colour depth and orientation are dropped.
    static std::list<DisplaySetting> readModes(const std::wstring& adapterName);
    // Applies a mode to a display source and stores it. When Windows refuses the mode, the size
    // alone is tried once more, but only when the request changes the size: retrying a
    // refresh-rate change without its rate would change nothing. True only for
    // DISP_CHANGE_SUCCESSFUL.
    static bool applyMode(const std::wstring& adapterName, DEVMODEW& mode);

    // Reads the mode lists of these records anew into the cache; lists of displays that are
    // gone stay.
    void refreshModes(const DisplayRecordMap& records);
    // The manager that carries the hotkeys and mode changes; null while there is none. Not owned.
    void setHotkeyManager(IDisplayModeHotkeys* manager) noexcept { m_hotkeys = manager; }
    IDisplayModeHotkeys* hotkeyManager() const noexcept { return m_hotkeys; }

    bool getModes(DWORD display, std::list<DisplaySetting>& modes) override;
    bool getRefreshRates(DWORD display, std::list<int>& rates) override;
    bool setMode(DWORD display, DEVMODEW& mode) override;
    bool getMode(DWORD display, DEVMODEW& mode) override;
    bool changeMode(DWORD display, int width, int height, int refreshRate) override;
    [[nodiscard]] bool registerHotkey(int id, int modifiers, int virtualKey, const wchar_t* name) override;
    bool getHotkey(int id, HotkeySetting& hotkey) override;
    void setHotkeysEnabled(bool enabled) override;

private:
    // The job changeMode() queues; runs on the plug-in's thread.
    void runModeChange(DWORD display, int width, int height, int refreshRate);

    IDisplay& m_displays;
    // Display id -> its resolutions, and their lock.
    MapLock m_modesLock;
    std::map<DWORD, std::list<DisplaySetting>> m_modes;
    // The display-mode hotkey manager; not owned, null while there is none.
    IDisplayModeHotkeys* m_hotkeys = nullptr;
};

} // namespace VMK
