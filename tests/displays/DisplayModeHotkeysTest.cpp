// The display-mode hotkeys: registration (refused without a modifier, kept unregistered when
// another program holds the combination, the old combination kept working after a refused
// change), the stored combinations, the texts shown for them, and a pressed hotkey stepping
// the current display's resolution down and its refresh rate up, each wrapping around.
#include "DisplaysProduct.h"
#include "StandInHiddenWindow.h"

#include "support/WaitUntil.h"

#include <DisplaySettingManager.h>
#include <DisplaysOnlyProduct.h>
#include <IDisplaySettings.h>

#include <sim/Desktop.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using test::kDell;
using VMK::DisplaySettingManager;
using VMK::HotkeySetting;

// These are the hotkey ids passed to registerHotkey, getHotkey, loadHotkey and saveHotkey. Id 1 is
// stored under HOTKEY_DISP_RES_* and id 2 under HOTKEY_DISP_FREQ_*. Id 5 is refused further down.
constexpr int kResolution = 1;
constexpr int kRefreshRate = 2;
// MOD_CONTROL (2) | MOD_ALT (1) = 3, which is the stored "3". kCtrlShift is 2 | MOD_SHIFT (4) = 6.
constexpr UINT kCtrlAlt = MOD_CONTROL | MOD_ALT;
constexpr UINT kCtrlShift = MOD_CONTROL | MOD_SHIFT;

// (width, height, rate) of a mode.
using Mode = std::tuple<DWORD, DWORD, DWORD>;

// The order of the members matters. hidden, app and product are built in the order they are
// declared: app takes hidden's window and product takes &app. Moving these declarations would hand
// out objects that are not yet built.
class DisplayModeHotkeysTest : public test::DeskMachineTest {
protected:
    // The Dell is made the current display here, so every hotkey press acts on it. The final
    // take() drops the events from start-up, so waitForReEnumeration sees only events caused by
    // the test.
    DisplayModeHotkeysTest() : DeskMachineTest(4.0), app(hidden.window()), product(&app)
    {
        product.start();
        product.addListener(VMK::kDataEventKind, VMK::kDisplaysPluginId, &events);
        hidden.setProduct(&product);
        VMK::IPlugin* plugin = product.getPlugin(VMK::kDisplaysPluginId);
        displaysPlugin = dynamic_cast<VMK::IDisplay*>(plugin);
        settings = dynamic_cast<VMK::IDisplaySettings*>(plugin);
        displaysPlugin->setCurrentDisplay(kDell);
        events.take();
    }
    // Teardown undoes the constructor in reverse: it unhooks the hidden window from the product,
    // then the listener, and only then stops the product.
    ~DisplayModeHotkeysTest() override
    {
        hidden.setProduct(nullptr);
        product.removeListener(VMK::kDataEventKind, VMK::kDisplaysPluginId, &events);
        product.stop();
    }

    // Registers on the hidden window's thread, as the program's main thread does.
    bool registerHotkey(int id, UINT modifiers, UINT key, const wchar_t* name)
    {
        bool registered = false;
        // The flag is captured by reference and read as soon as run returns. The result is only
        // meaningful if run has finished the lambda by then.
        hidden.run([&] { registered = settings->registerHotkey(id, static_cast<int>(modifiers), static_cast<int>(key), name); });
        return registered;
    }
    std::wstring setting(const wchar_t* name)
    {
        std::wstring value;
        // getString's result is ignored. A setting that was never stored leaves value empty, which
        // the tests compare with L"".
        product.getString(VMK::IStorage::kUserScope, name, value);
        return value;
    }
    Mode dellMode()
    {
        DEVMODEW mode{};
        // getMode's result is ignored. For a display it does not know, the zeroed DEVMODEW gives
        // (0, 0, 0).
        settings->getMode(kDell, mode);
        return {mode.dmPelsWidth, mode.dmPelsHeight, mode.dmDisplayFrequency};
    }
    // Presses the combination and waits until the Dell shows another mode.
    Mode pressAndWait(UINT modifiers, UINT key)
    {
        const Mode before = dellMode();
        EXPECT_TRUE(desktop().pressHotkey(modifiers, key));
        // The wait's result is ignored here. If no new mode shows up within 5 s, the mode returned
        // equals the old one, and the caller's EXPECT fails there.
        test::waitUntil([&] { return dellMode() != before; }, 5000);
        waitForReEnumeration();
        return dellMode();
    }
    // A mode change makes the plug-in enumerate again on its thread; waiting for the event it
    // fires then leaves its thread idle, so that the next step (or the end) meets no job.
    void waitForReEnumeration()
    {
        // take() drains the log, so each wait needs a new data event. Leftover events from an
        // earlier step would end the wait too early.
        EXPECT_TRUE(test::waitUntil([&] { return !events.take().empty(); }, 10000));
    }
    sim::Desktop& desktop() { return machine().component<sim::Desktop>(); }
    // Another program takes the combination first.
    void anotherProgramHolds(UINT modifiers, UINT key)
    {
        // The other process claims the combination on the simulated desktop under its own id. The
        // plug-in's later attempt to register the same keys is then refused.
        const uint32_t other = desktop().startProcess(L"C:\\Program Files\\Other\\other.exe");
        ASSERT_TRUE(desktop().claimHotkey(modifiers, key, other, 0xFFFF0001));
    }

    test::StandInHiddenWindow hidden;
    test::StandInApp app;
    VMK::DisplaysOnlyProduct product;
    test::DataEventLog events;
    VMK::IDisplay* displaysPlugin = nullptr;
    VMK::IDisplaySettings* settings = nullptr;
};

TEST_F(DisplayModeHotkeysTest, ACombinationWithoutAModifierIsRefusedAndNothingIsStored)
{
    // With modifiers 0 the combination is refused outright. It is not stored as unregistered, and
    // the desktop has no hotkey to deliver, so pressHotkey returns false.
    EXPECT_FALSE(registerHotkey(kResolution, 0, 'R', L"R"));
    HotkeySetting hotkey;
    EXPECT_FALSE(settings->getHotkey(kResolution, hotkey));
    EXPECT_EQ(setting(L"HOTKEY_DISP_RES_MOD"), L"");
    EXPECT_EQ(setting(L"HOTKEY_DISP_RES_VK"), L"");
    EXPECT_FALSE(desktop().pressHotkey(0, 'R'));
}

TEST_F(DisplayModeHotkeysTest, ARegisteredCombinationIsInTheTableAndTheSettings)
{
    // The name is 150 characters long. Both the table entry and the stored setting keep only its
    // first 99.
    const std::wstring longName(150, L'n');
    ASSERT_TRUE(registerHotkey(kRefreshRate, kCtrlAlt, 'F', longName.c_str()));
    HotkeySetting hotkey;
    ASSERT_TRUE(settings->getHotkey(kRefreshRate, hotkey));
    EXPECT_TRUE(hotkey.registered);
    EXPECT_EQ(hotkey.modifiers, 3);
    EXPECT_EQ(hotkey.virtualKey, 'F');
    EXPECT_EQ(hotkey.name, std::wstring(99, L'n'));
    EXPECT_EQ(setting(L"HOTKEY_DISP_FREQ_MOD"), L"3");
    // The virtual key is stored in decimal: 'F' is 70.
    EXPECT_EQ(setting(L"HOTKEY_DISP_FREQ_VK"), L"70");
    EXPECT_EQ(setting(L"HOTKEY_DISP_FREQ_NAME"), std::wstring(99, L'n'));
}

// This differs from the no-modifier case. A combination held elsewhere is still stored and named,
// but is marked registered == false.
TEST_F(DisplayModeHotkeysTest, ACombinationAnotherProgramHoldsIsStoredUnregistered)
{
    anotherProgramHolds(kCtrlShift, 'F');
    EXPECT_FALSE(registerHotkey(kResolution, kCtrlShift, 'F', L"Ctrl + Shift + F"));
    HotkeySetting hotkey;
    ASSERT_TRUE(settings->getHotkey(kResolution, hotkey));
    EXPECT_FALSE(hotkey.registered);
    EXPECT_EQ(hotkey.name, L"Ctrl + Shift + F");
    EXPECT_EQ(setting(L"HOTKEY_DISP_RES_MOD"), L"6");
    EXPECT_EQ(setting(L"HOTKEY_DISP_RES_VK"), L"70");
}

TEST_F(DisplayModeHotkeysTest, TheOldCombinationStillWorksAfterARefusedChange)
{
    ASSERT_TRUE(registerHotkey(kResolution, kCtrlAlt, 'R', L"Ctrl + Alt + R"));
    anotherProgramHolds(kCtrlShift, 'F');
    // The refused change does not replace the working entry: its modifiers, key and stored VK of
    // 82 ('R') all stay.
    EXPECT_FALSE(registerHotkey(kResolution, kCtrlShift, 'F', L"Ctrl + Shift + F"));

    HotkeySetting hotkey;
    ASSERT_TRUE(settings->getHotkey(kResolution, hotkey));
    EXPECT_TRUE(hotkey.registered);
    EXPECT_EQ(hotkey.modifiers, static_cast<int>(kCtrlAlt));
    EXPECT_EQ(hotkey.virtualKey, 'R');
    EXPECT_EQ(setting(L"HOTKEY_DISP_RES_VK"), L"82");
    // The old combination still acts: from 3840x2160 one step down gives 2560x1440.
    EXPECT_EQ(pressAndWait(kCtrlAlt, 'R'), Mode(2560, 1440, 60));
}

// The Dell's resolutions are 1024x768, 1920x1080, 2560x1440 and 3840x2160, all at 60 Hz. Each
// press takes the next smaller one, and the smallest wraps to the largest. That takes four presses
// to return to the start.
TEST_F(DisplayModeHotkeysTest, TheResolutionStepsToTheNextSmallerAndWrapsToTheLargest)
{
    ASSERT_TRUE(registerHotkey(kResolution, kCtrlAlt, 'R', L"Ctrl + Alt + R"));
    ASSERT_EQ(dellMode(), Mode(3840, 2160, 60));
    const Mode steps[] = {{2560, 1440, 60}, {1920, 1080, 60}, {1024, 768, 60}, {3840, 2160, 60}};
    for (const Mode& expected : steps)
        EXPECT_EQ(pressAndWait(kCtrlAlt, 'R'), expected);
}

// At 3840x2160 the rates are 30 and 60. From 60 there is no higher rate, so the first press wraps
// to the lowest, 30, and the next goes up to 60.
TEST_F(DisplayModeHotkeysTest, TheRateStepsToTheNextHigherAndWrapsToTheLowest)
{
    ASSERT_TRUE(registerHotkey(kRefreshRate, kCtrlAlt, 'F', L"Ctrl + Alt + F"));
    ASSERT_EQ(dellMode(), Mode(3840, 2160, 60));
    EXPECT_EQ(pressAndWait(kCtrlAlt, 'F'), Mode(3840, 2160, 30));
    EXPECT_EQ(pressAndWait(kCtrlAlt, 'F'), Mode(3840, 2160, 60));
}

TEST_F(DisplayModeHotkeysTest, WithTheHotkeysSwitchedOffAPressChangesNothing)
{
    ASSERT_TRUE(registerHotkey(kResolution, kCtrlAlt, 'R', L"Ctrl + Alt + R"));
    // Switching the hotkeys off keeps them registered: the desktop still delivers the press
    // (pressHotkey is true). The plug-in just does nothing with it.
    settings->setHotkeysEnabled(false);
    EXPECT_TRUE(desktop().pressHotkey(kCtrlAlt, 'R'));
    // The press has reached the plug-in once the hidden window has it; the plug-in's thread
    // then gets a second to act.
    ASSERT_TRUE(test::waitUntil([&] { return !hidden.received().empty(); }, 5000));
    // No event can mark "nothing happened", so a fixed pause gives the plug-in's thread time to
    // make a wrong change before the mode is checked.
    Sleep(1000);
    EXPECT_EQ(dellMode(), Mode(3840, 2160, 60));
}

TEST_F(DisplayModeHotkeysTest, CombinationsAreNamedAsWindowsNamesTheirKeys)
{
    // The modifiers always appear in the order Ctrl, Shift, Alt, Win, whatever order the flags are
    // written in. Numeric keypad keys take a "Num " prefix.
    const struct {
        int modifiers;
        int key;
        const wchar_t* text;
    } cases[] = {
        {MOD_CONTROL | MOD_ALT, 'P', L"Ctrl + Alt + P"},
        {MOD_WIN | MOD_ALT | MOD_SHIFT | MOD_CONTROL, VK_F1, L"Ctrl + Shift + Alt + Win + F1"},
        {MOD_SHIFT, VK_RIGHT, L"Shift + Right"},
        {MOD_CONTROL, VK_INSERT, L"Ctrl + Insert"},
        {MOD_CONTROL, VK_DELETE, L"Ctrl + Delete"},
        {MOD_ALT, VK_DIVIDE, L"Alt + Num /"},
        {MOD_ALT, VK_NUMLOCK, L"Alt + Num Lock"},
        {MOD_ALT, VK_NUMPAD0 + 6, L"Alt + Num 6"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplaySettingManager::getHotkeyText(c.modifiers, c.key), c.text);
}

// A manager of its own on the running plug-in, recording the mode changes it reports.
class RecordingManager : public DisplaySettingManager {
public:
    using DisplaySettingManager::DisplaySettingManager;
    // previous is dereferenced without a check, so the manager must pass a non-null previous mode
    // whenever it reports a change.
    void onModeChanged(DWORD display, const DEVMODEW* previous) override
    {
        replaced.emplace_back(previous->dmPelsWidth, previous->dmPelsHeight, previous->dmDisplayFrequency);
    }
    std::vector<Mode> replaced;
};

TEST_F(DisplayModeHotkeysTest, OnlyAModeThatDiffersIsAppliedAndReported)
{
    // This is a second manager built on the running product, plug-in and settings. Only changes
    // made through it are recorded in replaced.
    RecordingManager manager(&product, *displaysPlugin, *settings);
    // Asking for the mode already shown, or for all zeros, applies nothing and returns false.
    EXPECT_FALSE(manager.changeMode(kDell, 3840, 2160, 60));
    EXPECT_FALSE(manager.changeMode(kDell, 0, 0, 0));
    EXPECT_TRUE(manager.replaced.empty());
    // A refused rate changes nothing and is not reported.
    EXPECT_FALSE(manager.changeMode(kDell, 0, 0, 75));
    EXPECT_TRUE(manager.replaced.empty());

    // Rate 0 together with a new size still ends at 60 Hz, the only rate 2560x1440 has. Only the
    // mode that was replaced, 3840x2160@60, is reported.
    EXPECT_TRUE(manager.changeMode(kDell, 2560, 1440, 0));
    // The applied mode makes the plug-in enumerate again. Waiting for that keeps its thread idle
    // before the next check and before teardown.
    waitForReEnumeration();
    EXPECT_EQ(dellMode(), Mode(2560, 1440, 60));
    EXPECT_EQ(manager.replaced, (std::vector<Mode>{{3840, 2160, 60}}));
}

TEST_F(DisplayModeHotkeysTest, StoredCombinationsAreReadBackOnlyWhenComplete)
{
    RecordingManager manager(&product, *displaysPlugin, *settings);
    HotkeySetting hotkey;
    // With nothing stored, loadHotkey fails. With only the modifiers stored, it still fails: both
    // MOD and VK must be present and valid.
    EXPECT_FALSE(manager.loadHotkey(kResolution, hotkey));

    ASSERT_TRUE(product.setString(VMK::IStorage::kUserScope, L"HOTKEY_DISP_RES_MOD", L"3"));
    EXPECT_FALSE(manager.loadHotkey(kResolution, hotkey));
    // "39" is VK_RIGHT (0x27) in decimal.
    ASSERT_TRUE(product.setString(VMK::IStorage::kUserScope, L"HOTKEY_DISP_RES_VK", L"39"));
    ASSERT_TRUE(manager.loadHotkey(kResolution, hotkey));
    EXPECT_EQ(hotkey.modifiers, 3);
    EXPECT_EQ(hotkey.virtualKey, VK_RIGHT);
    // Without a stored name, the combination's text.
    EXPECT_EQ(hotkey.name, L"Ctrl + Alt + Right");

    // A VK that does not parse as a number makes the stored pair incomplete again.
    ASSERT_TRUE(product.setString(VMK::IStorage::kUserScope, L"HOTKEY_DISP_RES_VK", L"thirty"));
    EXPECT_FALSE(manager.loadHotkey(kResolution, hotkey));
    // Id 5 is neither 1 nor 2, so it can be neither loaded nor saved.
    EXPECT_FALSE(manager.loadHotkey(5, hotkey));
    EXPECT_FALSE(manager.saveHotkey(5, hotkey));
}

} // namespace
