#pragma once
// The brand's display-setting manager: the display-mode hotkeys' table, settings and mode
// changes, plus five global hotkeys that cycle the brand monitor's gaming features (colour mode,
// crosshair, sniper, Darklift, sniper night vision) through value lists the user chooses, with
// a tray balloon naming the old and the new setting. The user interface edits the lists,
// switches and combinations (IDisplaySettings2, IDisplaySettings3), changes modes together with
// the monitor's scaling, and confirms every mode change, or the previous mode comes back.
//
// Initialisation, hotkeys, cycles, balloons and the confirmation run on the main thread; mode
// changes and the wait for them to take effect on the displays plug-in's thread. The lists,
// switches and texts are used on the main thread only.
#include "DisplaySettingManager.h"
#include "IDisplaySettings2.h"
#include "IDisplaySettings3.h"

#include <array>
#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace VMK {

class IDdc;

class DisplaySettingManager_Tavo : public DisplaySettingManager, public IDisplaySettings2, public IDisplaySettings3 {
public:
    // The scaling value assumed before a mode change read the monitor's.
    static constexpr int kInitialScaling = 2;

    // `displays` and `settings` are the displays plug-in's and outlive this.
    DisplaySettingManager_Tavo(IProduct* product, IDisplay& displays, IDisplaySettings& settings);
    // Stores the lists; the base then unregisters every hotkey.
    ~DisplaySettingManager_Tavo() override;

    // Registers the five hotkeys (stored or default combinations) and the display-mode hotkeys
    // whose combinations are stored, reads the switches and lists, loads the language library
    // and the balloon texts.
    void init() override;
    // Queues the cycle of the first feature whose combination this is and whose switch is on,
    // to run on the main thread after the hotkey's event has been handled. Nothing while the
    // hotkeys are switched off.
    void onHotkey(int modifiers, int virtualKey) override;
    // The stored combination of a feature's hotkey, or of a display-mode hotkey (1 and 2) under
    // the base's settings; false for other ids.
    bool loadHotkey(int id, HotkeySetting& hotkey) override;
    [[nodiscard]] bool saveHotkey(int id, const HotkeySetting& hotkey) override;
    // Asks the user to keep the new mode (on the main thread); restores `previous` otherwise.
    void onModeChanged(DWORD display, const DEVMODEW* previous) override;

    virtual void cycleColorMode();
    virtual void cycleCrosshair();
    virtual void cycleSniper();
    virtual void cycleNightVision();
    virtual void cycleDarklift();

    void getHotkeyText(std::wstring& text, int modifiers, int virtualKey) override;

    bool changeModeAsync(DWORD display, int width, int height, int refreshRate, int scaling) override;
    SaveAnswer addCycleValue(int feature, int value) override;
    SaveAnswer removeCycleValue(int feature, int value) override;
    SaveAnswer setHotkeyEnabled(int feature, bool enabled) override;
    bool isHotkeyEnabled(int feature, bool* enabled) override;
    bool getCycleList(int feature, std::wstring& list) override;

    // The VCP 0x86 value the last mode change read.
    int lastScaling() const noexcept { return m_lastScaling.load(); }

private:
    // Steps the feature's VCP value on the current display to the next value of its list; once
    // its enumeration has ended when the display is still being enumerated.
    void cycleFeature(int feature);
    // Runs cycleFeature(feature) again a little later, on the main thread.
    void cycleOnceEnumerated(int feature);
    // "<old text> -> <new text>" in a tray balloon, unless the user switched messages off.
    void showChangeBalloon(int feature, int oldValue, int newValue);
    // The text in a tray balloon, unless the user switched messages off.
    void showBalloon(const std::wstring& text);
    // Writes the five lists; refused with the first write's reason when any was not written.
    SaveAnswer saveCycleLists();
    void readSwitches();
    void readCycleLists();
    // Puts the library of the user interface's language in place of the process's current one.
    void loadLanguageLibrary();
    // The DDC/CI plug-in while it runs; null otherwise.
    IDdc* runningDdc();
    // The mode change with scaling, on the displays plug-in's thread.
    void runModeChangeWithScaling(DWORD display, int width, int height, int refreshRate, int scaling);
    // On the main thread: the confirmation dialog, and the previous mode back unless confirmed.
    void confirmModeChange(DWORD display, DEVMODEW previous);

    // The VCP 0x86 value the last mode change read.
    std::atomic<int> m_lastScaling{kInitialScaling};
    // Per feature: the values its hotkey cycles through, in the order added.
    std::array<std::vector<int>, 5> m_lists;
    // Per feature: whether its hotkey acts.
    std::array<bool, 5> m_switches{true, true, true, true, true};
    // Per feature: value -> the text a balloon shows for it.
    std::array<std::map<int, std::wstring>, 5> m_texts;
};

} // namespace VMK
