#pragma once
// The display-mode hotkeys of the displays plug-in: the table of the global hotkeys it has
// registered, each hotkey's combination in the settings, a pressed hotkey turned into a mode
// change of the current display (id 1 the next smaller resolution, id 2 the next higher
// refresh rate), and the mode changes themselves.
//
// Registration, lookup and onHotkey() run on the main thread (hotkey messages reach the hidden
// main window); stepping and mode changes run on the displays plug-in's thread. The table is
// the only shared state; no other lock is held while its lock is.
#include "IDisplay.h"
#include "IDisplayModeHotkeys.h"
#include "IDisplaySettings.h"

#include <MapLock.h>

#include <windows.h>

#include <atomic>
#include <list>
#include <map>
#include <string>

namespace VMK {

class IProduct;
class IStorage;

class DisplaySettingManager : public IDisplayModeHotkeys {
public:
    // The three settings that keep one hotkey's combination.
    struct HotkeyValueNames {
        const wchar_t* modifiers;
        const wchar_t* virtualKey;
        const wchar_t* name;
    };

    // Hotkey ids of this manager.
    static constexpr int kNextResolution = 1;
    static constexpr int kNextRefreshRate = 2;
    // The longest hotkey name kept, in characters, with its terminator.
    static constexpr size_t kNameLength = 100;

    // `displays` and `settings` are the plug-in's and outlive this; `product` may be null.
    DisplaySettingManager(IProduct* product, IDisplay& displays, IDisplaySettings& settings);
    // Unregisters every hotkey of the table.
    ~DisplaySettingManager() override;
    DisplaySettingManager(const DisplaySettingManager&) = delete;
    DisplaySettingManager& operator=(const DisplaySettingManager&) = delete;

    // Nothing here; a brand manager loads and registers its hotkeys.
    virtual void init();
    // Registers the combination under the id and remembers it (also in the settings, the
    // answer of that write kept with the entry). A combination without a modifier is refused
    // untouched. When the system refuses it, a new id is kept unregistered; an id that had a
    // combination keeps that one, active again.
    [[nodiscard]] bool registerHotkey(int id, int modifiers, int virtualKey, const wchar_t* name) override;
    bool getHotkey(int id, HotkeySetting& hotkey) override;
    void setEnabled(bool enabled) override;
    // Queues the step of the hotkey with this combination on the plug-in's thread.
    void onHotkey(int modifiers, int virtualKey) override;
    // The stored combination of id 1 or 2; false unless both its modifiers and its key are.
    virtual bool loadHotkey(int id, HotkeySetting& hotkey);
    // Writes the combination of id 1 or 2; false, with the settings' status as the thread's last
    // error, when it was not written.
    [[nodiscard]] virtual bool saveHotkey(int id, const HotkeySetting& hotkey);
    // The current display to the next smaller resolution; the smallest to the largest.
    virtual void nextResolution();
    // The current display to the next higher rate of its resolution; the highest to the lowest.
    virtual void nextRefreshRate();
    // After a successful mode change, with the mode it replaced.
    virtual void onModeChanged(DWORD display, const DEVMODEW* previous);

    // Changes what differs of width and height (both non-zero) and refresh rate (non-zero);
    // true when a change was made.
    bool changeMode(DWORD display, int width, int height, int refreshRate) override;
    bool matchesHotkey(int id, int modifiers, int virtualKey);
    // "Ctrl + Shift + Alt + Win + <key>" with the parts the modifiers hold; the key named as
    // the keyboard layout names it.
    static std::wstring getHotkeyText(int modifiers, int virtualKey);

protected:
    IProduct* product() const noexcept { return m_product; }
    IDisplay& displays() const noexcept { return m_displays; }
    IDisplaySettings& settings() const noexcept { return m_settings; }
    // Stores the entry under its id, replacing an older one.
    void storeHotkey(int id, const HotkeySetting& hotkey);
    // Forgets every entry; nothing is unregistered.
    void clearTable();
    // Whether pressed hotkeys act (setEnabled()).
    bool isEnabled() const noexcept { return m_enabled.load(); }
    // The settings' product storage; null when the product keeps none.
    IStorage* storage() const noexcept { return m_storage; }
    // A combination stored under these names; false unless both its modifiers and its key are
    // stored as decimal numbers. A missing name becomes the combination's text.
    bool loadHotkeyFrom(const HotkeyValueNames& names, HotkeySetting& hotkey);
    // Writes the combination under these names, the numbers with `numberFormat` ("%u", "%d");
    // refused with the first write's reason when any write failed.
    SaveAnswer saveHotkeyTo(const HotkeyValueNames& names, const HotkeySetting& hotkey, const wchar_t* numberFormat);
    // A saveHotkey() answer: whether it was written, its reason left as the thread's last error.
    static bool answerOfSave(const SaveAnswer& answer);

private:
    // The current display, its mode, its mode list and the list's entry of the current
    // resolution (searched from the end); false when any of them is missing.
    bool findCurrentResolution(DWORD& display, DEVMODEW& current, std::list<DisplaySetting>& modes,
                               std::list<DisplaySetting>::iterator& position);
    // Writes the entry's combination to the settings and keeps it in the table, with the answer.
    void keepHotkey(int id, HotkeySetting hotkey);
    // Posts the member function as a job on the plug-in's thread.
    void post(void (DisplaySettingManager::*step)());

    IProduct* m_product;
    // The product's settings; null when it keeps none.
    IStorage* m_storage;
    IDisplay& m_displays;
    IDisplaySettings& m_settings;
    // Hotkey id -> its entry, and their lock; readers copy under it.
    MapLock m_tableLock;
    std::map<int, HotkeySetting> m_table;
    // Whether pressed hotkeys act.
    std::atomic<bool> m_enabled{true};
};

} // namespace VMK
