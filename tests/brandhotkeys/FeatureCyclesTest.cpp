// The brand's feature hotkeys over a DDC/CI plug-in stand-in: which value a press writes, what
// the balloon says, the crosshair's announcements, the switches and lists in the settings, and
// what the user interface may change of them.
#include "BrandHotkeysFixture.h"

#include "support/WaitUntil.h"

#include <BrandHotkeyFeatures.h>
#include <IDisplaySettings.h>
#include <IStorage.h>

#include <sim/Desktop.h>
#include <sim/Disk.h>
#include <sim/Registry.h>
#include <sim/ResourceFile.h>

#include <gtest/gtest.h>

namespace {

using test::BrandHotkeysTest;

// Ctrl and Alt together; with Windows' MOD_ALT 1 and MOD_CONTROL 2 this is the 3 that the default
// combinations store as their modifiers.
constexpr UINT kCtrlAlt = MOD_CONTROL | MOD_ALT;
// Feature indexes for the manager's list and switch calls (0 to 4 are accepted). They are not the
// hotkey ids, which are 0, 3, 4, 5 and 6.
constexpr int kColourMode = 0;
constexpr int kCrosshair = 1;
constexpr int kSniper = 2;

class FeatureCyclesTest : public BrandHotkeysTest {
protected:
    // The last value written to a code of the current display; -1 for none.
    int lastWrite(int code)
    {
        // Scans the recorded writes in order and keeps overwriting, so the latest matching write
        // wins; writes to other displays or codes are skipped.
        int value = -1;
        for (const test::VcpWrite& write : fakeDdc().writes())
            if (write.code == code && write.display == static_cast<int>(currentDisplay()))
                value = write.value;
        return value;
    }
};

// Each case sets the monitor's own colour mode and expects the next value of the stored list. For
// example, 17 is at index 1 of 13,17,19, so index 2 (19) is written.
TEST_F(FeatureCyclesTest, ThePressWritesTheNextListValueAfterTheMonitorsOwn)
{
    // Stored as comma-separated decimal values, read once at start(), so it must be stored before
    // start.
    store(L"colorModeSwitch", L"13,17,19");
    start();
    struct Case {
        int reported;
        int written;
        const wchar_t* balloon;
    };
    // 0x1311 has low byte 0x11, which is 17, so it cycles like the first case. An unlisted 5 has
    // no name, which leaves the balloon's left side empty.
    const Case cases[] = {
        {17, 19, L"Racing -> FPS"},
        {19, 13, L"FPS -> sRGB"},        // the last wraps to the first
        {5, 13, L" -> sRGB"},            // a value not in the list starts it over
        {0x1311, 19, L"Racing -> FPS"},  // only the colour mode's low byte counts
    };
    for (const Case& c : cases) {
        // Reset on every round because the previous press changed the fake's value for this code.
        fakeDdc().setValue(static_cast<int>(currentDisplay()), 0xDC, c.reported);
        // Counted before the press so that each case checks for exactly one new balloon, whatever
        // came before.
        const size_t balloons = tray().balloons().size();
        press(kCtrlAlt, 'C');
        EXPECT_EQ(lastWrite(0xDC), c.written) << c.reported;
        // ASSERT rather than EXPECT, so back() is never taken when no balloon arrived.
        ASSERT_EQ(tray().balloons().size(), balloons + 1) << c.reported;
        const sim::Balloon balloon = tray().balloons().back();
        EXPECT_EQ(balloon.text, c.balloon);
        EXPECT_EQ(balloon.title, L" ");
        EXPECT_EQ(balloon.timeoutMs, 5000u);
    }
}

// A press while the monitor is still being enumerated waits for it, then acts as ever.
TEST_F(FeatureCyclesTest, APressWhileTheMonitorIsEnumeratedActsOnceItIsDecided)
{
    store(L"colorModeSwitch", L"13,17,19");
    start();
    fakeDdc().setValue(static_cast<int>(currentDisplay()), 0xDC, 17);
    // While enumerating, the fake answers no value for any monitor, so the cycle cannot learn the
    // current mode.
    fakeDdc().setEnumerating(true);
    const size_t balloons = tray().balloons().size();
    press(kCtrlAlt, 'C');
    // Gives a press that acted wrongly time to write, then queues an empty task so the main thread
    // has run everything posted before the checks.
    Sleep(1000);
    onMainThread([] {});
    EXPECT_EQ(lastWrite(0xDC), -1);
    EXPECT_EQ(tray().balloons().size(), balloons) << "nothing is told while it waits";
    fakeDdc().setEnumerating(false);
    // Once enumeration ends, the waiting press must finish by itself: 17 moves to 19, with no
    // second press.
    ASSERT_TRUE(test::waitUntil([&] { return lastWrite(0xDC) == 19; })) << lastWrite(0xDC);
    ASSERT_TRUE(test::waitUntil([&] { return tray().balloons().size() == balloons + 1; }));
    EXPECT_EQ(tray().balloons().back().text, L"Racing -> FPS");
}

// The two halves are checked together: nothing may be written or shown by either press.
TEST_F(FeatureCyclesTest, AnEmptyListOrAStoppedDdcPluginDoesNothing)
{
    store(L"colorModeSwitch", L"13,17");
    start();
    fakeDdc().setValue(static_cast<int>(currentDisplay()), 0xEC, 1);
    fakeDdc().setValue(static_cast<int>(currentDisplay()), 0xDC, 13);
    // No crosshairSwitch was stored, so the crosshair list is empty and the press has nothing to
    // cycle.
    press(kCtrlAlt, 'P');  // no crosshair list
    // From here on the fake answers nothing, so the colour-mode press must give up even though its
    // list and value exist.
    fakeDdc().setStopped();
    press(kCtrlAlt, 'C');
    EXPECT_TRUE(fakeDdc().writes().empty());
    EXPECT_TRUE(tray().balloons().empty());
}

TEST_F(FeatureCyclesTest, TheCrosshairAnnouncesOnAndOffUnderTheDdcPluginsId)
{
    store(L"crosshairSwitch", L"0,2");
    start();
    const int display = static_cast<int>(currentDisplay());
    // With list 0,2 and the monitor at 2, the first press wraps to 0 (off) and the second goes
    // back to 2.
    fakeDdc().setValue(display, 0xEC, 2);
    press(kCtrlAlt, 'P');
    press(kCtrlAlt, 'P');
    // The events are read from the DDC plug-in's id, in press order: off first, then on.
    EXPECT_EQ(ddcEvents.keys(), (std::vector<std::wstring>{L"crosshair_off_hotkey", L"crosshair_on_hotkey"}));
    EXPECT_EQ(balloonTexts(), (std::vector<std::wstring>{L"Green Dial -> Off", L"Off -> Green Dial"}));
}

// The colour-mode list serves every monitor: one whose application key keeps its colour modes
// closed is not written when the keys are pressed on it, and the balloon says why; its other
// features still cycle.
TEST_F(FeatureCyclesTest, AMonitorThatKeepsItsColourModesClosedIsNotWrittenAndTheBalloonSaysWhy)
{
    store(L"colorModeSwitch", L"13,17");
    store(L"crosshairSwitch", L"0,2");
    start();
    const int display = static_cast<int>(currentDisplay());
    fakeDdc().setValue(display, 0xDC, 13);
    fakeDdc().setValue(display, 0xEC, 0);
    // Application keys 0 and 130 both keep the colour modes closed. Each press is refused and adds
    // its own explanatory balloon.
    for (int key : {0, 130}) {
        fakeDdc().setValue(display, 0xC6, key);
        press(kCtrlAlt, 'C');
    }
    EXPECT_EQ(lastWrite(0xDC), -1);
    // The closed key blocks only colour modes. The crosshair still cycles from 0 to 2 on the same
    // monitor.
    press(kCtrlAlt, 'P');
    EXPECT_EQ(lastWrite(0xEC), 2);
    // With 132 the colour modes open, and the next press moves 13 to 17.
    fakeDdc().setValue(display, 0xC6, 132);
    press(kCtrlAlt, 'C');
    EXPECT_EQ(lastWrite(0xDC), 17);
    const std::wstring closed = L"This monitor does not take colour modes from Monovue.";
    // Balloons come in press order: two refusals, the crosshair, then the colour mode.
    EXPECT_EQ(balloonTexts(), (std::vector<std::wstring>{closed, closed, L"Off -> Green Dial", L"sRGB -> Racing"}));
}

TEST_F(FeatureCyclesTest, AWriteTheMonitorIgnoresShowsNoBalloonAndAnnouncesNothing)
{
    store(L"crosshairSwitch", L"1,0");
    start();
    const int display = static_cast<int>(currentDisplay());
    fakeDdc().setValue(display, 0xEC, 1);
    // The monitor will accept a write of 0 to this code and keep 1.
    fakeDdc().ignoreWritesOf(display, 0xEC, 0);
    press(kCtrlAlt, 'P');
    // The write is recorded, yet the value read back stays 1. The program therefore shows no
    // balloon and fires no event.
    EXPECT_EQ(lastWrite(0xEC), 0);
    EXPECT_EQ(fakeDdc().value(display, 0xEC), 1);
    EXPECT_TRUE(ddcEvents.keys().empty());
    EXPECT_TRUE(tray().balloons().empty());
}

TEST_F(FeatureCyclesTest, BalloonTextsComeFromTheLanguageLibrary)
{
    // 0x101 red at 1.5x, 0x302 cyan at 1.7x; Darklift 3 then automatic; night vision 0x202.
    store(L"sniperSwitch", L"0,257,770");
    store(L"darkliftSwitch", L"3,255");
    store(L"sniperNightVisionSwitch", L"0,514");
    start();
    const int display = static_cast<int>(currentDisplay());
    // 0x200 is not in the sniper list, so the first press starts over at 0, the list's first
    // value.
    fakeDdc().setValue(display, 0xF5, 0x200);  // off, in green
    fakeDdc().setValue(display, 0xEF, 3);
    fakeDdc().setValue(display, 0xF7, 0);
    // Three presses of D walk the sniper list: 0x200 to 0, 0 to 257, 257 to 770.
    for (int step = 0; step < 3; ++step)
        press(kCtrlAlt, 'D');
    // B cycles darklift from 3 to 255, and F cycles night vision from 0 to 514.
    press(kCtrlAlt, 'B');
    press(kCtrlAlt, 'F');
    EXPECT_EQ(balloonTexts(), (std::vector<std::wstring>{
                                  L"Off -> Off",  // 0x200 is not listed: the list starts over
                                  L"Off -> Red 1.5x",
                                  L"Red 1.5x -> Cyan 1.7x",
                                  L"Darklift Level 3 -> Auto ( Dynamic Adjustment )",
                                  L"Off -> Large Window 1.7x",
                              }));
}

TEST_F(FeatureCyclesTest, MessagingOffKeepsTheBalloonAwayButNotTheChange)
{
    store(L"colorModeSwitch", L"13,17");
    // Written to user scope before start(), so the program reads it when it starts.
    ASSERT_TRUE(product->setDword(VMK::IStorage::kUserScope, L"Messaging", 0));
    start();
    fakeDdc().setValue(static_cast<int>(currentDisplay()), 0xDC, 13);
    press(kCtrlAlt, 'C');
    EXPECT_EQ(lastWrite(0xDC), 17);
    EXPECT_TRUE(tray().balloons().empty());
}

// For a stored switch, only "1" reads as on. An unstored switch reads as on, and a switched-off
// hotkey leaves the press to the system.
TEST_F(FeatureCyclesTest, SwitchesReadOnOnlyForOneAndAnOffSwitchLetsThePressPass)
{
    store(L"colorModeSwitch", L"13,17");
    store(L"colorModeHotkey", L"0");
    store(L"crosshairHotkey", L"2");
    store(L"sniperHotkey", L"1");
    start();
    // colorModeHotkey "0" and crosshairHotkey "2" read off; sniperHotkey "1" and the two unstored
    // features read on.
    const std::pair<int, bool> expected[] = {{0, false}, {1, false}, {2, true}, {3, true}, {4, true}};
    for (const auto& [feature, on] : expected) {
        // Starts as the opposite of the expected value, so a call that does not set it fails the
        // check.
        bool enabled = !on;
        EXPECT_TRUE(manager().isHotkeyEnabled(feature, &enabled));
        EXPECT_EQ(enabled, on) << feature;
    }
    fakeDdc().setValue(static_cast<int>(currentDisplay()), 0xDC, 13);
    press(kCtrlAlt, 'C');
    EXPECT_TRUE(fakeDdc().writes().empty());

    // Runs on the main thread, as the user interface would. The switch is then written as "1".
    onMainThread([&] { EXPECT_TRUE(manager().setHotkeyEnabled(kColourMode, true)); });
    EXPECT_EQ(setting(L"colorModeHotkey"), L"1");
    press(kCtrlAlt, 'C');
    EXPECT_EQ(lastWrite(0xDC), 17);
}

TEST_F(FeatureCyclesTest, HotkeysSwitchedOffForTheEditorDoNothing)
{
    store(L"colorModeSwitch", L"13,17");
    start();
    fakeDdc().setValue(static_cast<int>(currentDisplay()), 0xDC, 13);
    // The displays plug-in's settings interface is the one the hotkey editor uses to switch every
    // hotkey off while it captures a combination.
    auto* settings = dynamic_cast<VMK::IDisplaySettings*>(product->getPlugin(VMK::kDisplaysPluginId));
    onMainThread([&] { settings->setHotkeysEnabled(false); });
    press(kCtrlAlt, 'C');
    EXPECT_TRUE(fakeDdc().writes().empty());
    onMainThread([&] { settings->setHotkeysEnabled(true); });
    press(kCtrlAlt, 'C');
    EXPECT_EQ(lastWrite(0xDC), 17);
}

TEST_F(FeatureCyclesTest, DefaultCombinationsAreRegisteredAndStoredAndAStoredOneWins)
{
    // 6 is MOD_CONTROL 2 plus MOD_SHIFT 4, and 68 is the virtual key of D.
    store(L"HOTKEY_CICLE_SNIPER", L"6");  // Ctrl + Shift
    store(L"HOTKEY_CICLE_SNIPER_VK", L"68");
    store(L"sniperSwitch", L"0,257");
    start();
    // Each default is written to the settings at start: modifiers 3, the key's code (67 is C, 80
    // is P) and a readable name.
    EXPECT_EQ(setting(L"HOTKEY_CICLE_COLOR_MODE_MOD"), L"3");
    EXPECT_EQ(setting(L"HOTKEY_CICLE_COLOR_MODE_VK"), L"67");
    EXPECT_EQ(setting(L"HOTKEY_CICLE_COLOR_MODE_NAME"), L"Ctrl + Alt + C");
    EXPECT_EQ(setting(L"HOTKEY_CICLE_CROSSHAIR"), L"3");
    EXPECT_EQ(setting(L"HOTKEY_CICLE_CROSSHAIR_VK"), L"80");
    EXPECT_EQ(setting(L"HOTKEY_CICLE_DARKLIFT_NAME"), L"Ctrl + Alt + B");
    EXPECT_EQ(setting(L"HOTKEY_CICLE_SNIPER_NIGHT_VISION_NAME"), L"Ctrl + Alt + F");
    EXPECT_EQ(setting(L"HOTKEY_CICLE_SNIPER_NAME"), L"Ctrl + Shift + D");
    // The hotkey editor finds each hotkey by the user interface's name.
    const std::map<std::wstring, int> editorNames = {{L"color_mode_switch", 0},
                                                      {L"crosshair_switch", 3},
                                                      {L"sniper_switch", 4},
                                                      {L"darklift_switch", 5},
                                                      {L"sniper_night_vision_switch", 6}};
    EXPECT_EQ(VMK::brandHotkeyIdsByName(), editorNames);
    // The sniper's id 4 is left out because its stored Ctrl+Shift combination replaced the
    // Ctrl+Alt default.
    for (const int id : {0, 3, 5, 6}) {
        VMK::HotkeySetting hotkey;
        ASSERT_TRUE(manager().getHotkey(id, hotkey));
        EXPECT_TRUE(hotkey.registered);
        EXPECT_EQ(hotkey.modifiers, 3);
    }

    fakeDdc().setValue(static_cast<int>(currentDisplay()), 0xF5, 0);
    // Ctrl+Alt+D is registered by nobody now, so the desktop finds no receiver.
    EXPECT_FALSE(machine().component<sim::Desktop>().pressHotkey(kCtrlAlt, 'D'));
    // The sniper reads 0 and moves to 257, the next value of 0,257.
    press(MOD_CONTROL | MOD_SHIFT, 'D');
    EXPECT_EQ(lastWrite(0xF5), 257);
}

TEST_F(FeatureCyclesTest, ListsAreEditedByIndexAndIndexesOutsideTheFeaturesAreRefused)
{
    start();
    onMainThread([&] {
        EXPECT_TRUE(manager().addCycleValue(kCrosshair, 3));
        EXPECT_TRUE(manager().addCycleValue(kCrosshair, 1));
        // -1 is below the five features, and 5 and 7 are above them. Every call must refuse the
        // index and change nothing.
        for (const int outside : {-1, 5, 7}) {
            EXPECT_FALSE(manager().addCycleValue(outside, 9));
            EXPECT_FALSE(manager().removeCycleValue(outside, 3));
            EXPECT_FALSE(manager().setHotkeyEnabled(outside, false));
            bool enabled = true;
            EXPECT_FALSE(manager().isHotkeyEnabled(outside, &enabled));
            // A refused index still sets the out-flag, to false.
            EXPECT_FALSE(enabled);
            std::wstring list = L"untouched";
            EXPECT_FALSE(manager().getCycleList(outside, list));
        }
    });
    // Values keep the order in which they were added.
    EXPECT_EQ(setting(L"crosshairSwitch"), L"3,1");
    EXPECT_EQ(setting(L"colorModeSwitch"), L"");
    // An index outside the features used to switch the sniper's hotkey off.
    bool sniper = false;
    // The sniper's switch is still on and was never written.
    EXPECT_TRUE(manager().isHotkeyEnabled(kSniper, &sniper));
    EXPECT_TRUE(sniper);
    EXPECT_EQ(setting(L"sniperHotkey"), L"");

    // A value already listed writes nothing; a removal always rewrites the lists.
    store(L"crosshairSwitch", L"changed elsewhere");
    // 3 is already in the in-memory list, so the add succeeds without writing.
    onMainThread([&] { EXPECT_TRUE(manager().addCycleValue(kCrosshair, 3)); });
    EXPECT_EQ(setting(L"crosshairSwitch"), L"changed elsewhere");
    // 42 is not listed, yet the removal writes the in-memory list over the changed setting.
    onMainThread([&] { EXPECT_TRUE(manager().removeCycleValue(kCrosshair, 42)); });
    EXPECT_EQ(setting(L"crosshairSwitch"), L"3,1");
    onMainThread([&] { EXPECT_TRUE(manager().removeCycleValue(kCrosshair, 3)); });
    std::wstring list;
    EXPECT_TRUE(manager().getCycleList(kCrosshair, list));
    EXPECT_EQ(list, L"1");
    EXPECT_EQ(setting(L"crosshairSwitch"), L"1");
}

// The display-mode hotkeys the Hotkeys page sets are kept under their own settings and
// registered again at the next start, as the brand's five are.
TEST_F(FeatureCyclesTest, DisplayModeHotkeysSetOnThePageOutliveARestart)
{
    start();
    auto* settings = dynamic_cast<VMK::IDisplaySettings*>(product->getPlugin(VMK::kDisplaysPluginId));
    ASSERT_NE(settings, nullptr);
    bool registered = false;
    onMainThread([&] {
        // Ids 1 and 2 are registered through the displays plug-in. VK_F1 + 6 is F7.
        registered = settings->registerHotkey(1, kCtrlAlt, 'R', L"resolution") &&
                     settings->registerHotkey(2, MOD_CONTROL | MOD_SHIFT, VK_F1 + 6, L"refresh_rate");
    });
    ASSERT_TRUE(registered);
    // The resolution hotkey is stored as modifiers 3 and key 82 (R). The name is stored as given.
    EXPECT_EQ(setting(L"HOTKEY_DISP_RES_MOD"), L"3");
    EXPECT_EQ(setting(L"HOTKEY_DISP_RES_VK"), L"82");
    EXPECT_EQ(setting(L"HOTKEY_DISP_FREQ_NAME"), L"refresh_rate");

    // The product is rebuilt, so the settings pointer must be fetched again.
    restart();
    settings = dynamic_cast<VMK::IDisplaySettings*>(product->getPlugin(VMK::kDisplaysPluginId));
    ASSERT_NE(settings, nullptr);
    const struct {
        int id;
        int modifiers;
        int key;
        const wchar_t* name;
    } kept[] = {{1, kCtrlAlt, 'R', L"resolution"}, {2, MOD_CONTROL | MOD_SHIFT, VK_F1 + 6, L"refresh_rate"}};
    for (const auto& hotkey : kept) {
        SCOPED_TRACE(hotkey.id);
        VMK::HotkeySetting held;
        ASSERT_TRUE(settings->getHotkey(hotkey.id, held));
        EXPECT_EQ(held.modifiers, hotkey.modifiers);
        EXPECT_EQ(held.virtualKey, hotkey.key);
        EXPECT_EQ(held.name, hotkey.name);
        EXPECT_TRUE(held.registered);
        // Another claim on the same combination fails because the restarted program holds it.
        EXPECT_FALSE(machine().component<sim::Desktop>().claimHotkey(static_cast<UINT>(hotkey.modifiers),
                                                                     static_cast<UINT>(hotkey.key), 4242, 0x4242))
            << "the program holds it again";
    }
}

// With the settings refusing every change, what the user interface asks stays as it was and the
// answer gives the store's reason; a combination the system took is active, and its entry says
// its settings were not written. Once the settings take changes again, so do the answers.
TEST_F(FeatureCyclesTest, ChangesTheSettingsRefuseStayAsTheyWereAndSayWhy)
{
    start();
    // Added before the registry refuses changes, so there is a stored value that must survive.
    onMainThread([&] { ASSERT_TRUE(manager().addCycleValue(kCrosshair, 3)); });
    sim::Registry& registry = machine().component<sim::Registry>();
    registry.refuseChanges(true);
    onMainThread([&] {
        // Each refused answer carries the store's error, ERROR_CANTWRITE.
        const VMK::SaveAnswer answers[] = {manager().addCycleValue(kCrosshair, 5),
                                           manager().removeCycleValue(kCrosshair, 3),
                                           manager().setHotkeyEnabled(kCrosshair, false)};
        for (const VMK::SaveAnswer& answer : answers) {
            EXPECT_TRUE(answer.isRefused());
            EXPECT_EQ(answer.error, static_cast<DWORD>(ERROR_CANTWRITE));
        }
        // Registering still succeeds: the system took the combination, and only the stored record
        // fails.
        EXPECT_TRUE(manager().registerHotkey(3, MOD_CONTROL | MOD_SHIFT, 'P', L"Ctrl + Shift + P"));
    });
    std::wstring list;
    EXPECT_TRUE(manager().getCycleList(kCrosshair, list));
    // The in-memory list was not changed either: 5 was not added and 3 was not removed.
    EXPECT_EQ(list, L"3");
    bool on = false;
    EXPECT_TRUE(manager().isHotkeyEnabled(kCrosshair, &on));
    EXPECT_TRUE(on);
    VMK::HotkeySetting crosshair;
    ASSERT_TRUE(manager().getHotkey(3, crosshair));
    EXPECT_TRUE(crosshair.registered);
    EXPECT_TRUE(crosshair.stored.isRefused());
    EXPECT_EQ(crosshair.stored.error, static_cast<DWORD>(ERROR_CANTWRITE));
    // The stored modifiers stay at the default's 3, not 6.
    EXPECT_EQ(setting(L"HOTKEY_CICLE_CROSSHAIR"), L"3") << "the settings keep the one before";

    registry.refuseChanges(false);
    onMainThread([&] {
        EXPECT_TRUE(manager().setHotkeyEnabled(kCrosshair, false));
        EXPECT_TRUE(manager().registerHotkey(3, MOD_CONTROL | MOD_SHIFT, 'P', L"Ctrl + Shift + P"));
    });
    // With changes allowed again, disabling writes "0", and registering stores Ctrl+Shift as 6.
    EXPECT_EQ(setting(L"crosshairHotkey"), L"0");
    ASSERT_TRUE(manager().getHotkey(3, crosshair));
    EXPECT_TRUE(crosshair.stored.isWritten());
    EXPECT_EQ(setting(L"HOTKEY_CICLE_CROSSHAIR"), L"6");
}

TEST_F(FeatureCyclesTest, StoredListsSkipPiecesThatAreNoNumbers)
{
    // Empty pieces, "x" and the trailing comma are dropped, and the numbers keep their order.
    store(L"darkliftSwitch", L"1,,x,3,");
    start();
    std::wstring list;
    // Feature 3 is darklift.
    EXPECT_TRUE(manager().getCycleList(3, list));
    EXPECT_EQ(list, L"1,3");
}

} // namespace

namespace {

class QuietPreferencesTest : public test::BrandHotkeysTest {
protected:
    // Uses the fake DDC plug-in, with user preferences that are set to be quiet.
    QuietPreferencesTest() : BrandHotkeysTest(Ddc::Fake, Preferences::Quiet) {}
};

TEST_F(QuietPreferencesTest, TheUsersMessagingPreferenceKeepsTheBalloonAway)
{
    store(L"colorModeSwitch", L"13,17");
    start();
    // Reaches the fake through current(), the instance the running product built.
    test::FakeDdc::current()->setValue(static_cast<int>(currentDisplay()), 0xDC, 13);
    press(kCtrlAlt, 'C');
    // The value did change, from 13 to 17. Only the balloon is suppressed.
    EXPECT_EQ(test::FakeDdc::current()->value(static_cast<int>(currentDisplay()), 0xDC), 17);
    EXPECT_TRUE(tray().balloons().empty());
}

class LanguageTest : public test::BrandHotkeysTest {
protected:
    void installLibrary(const wchar_t* code, std::vector<uint8_t> bytes)
    {
        // The library is placed in the program folder as resource-<code>.dll, which is where the
        // language code chosen by LangIdOverride is looked up.
        machine().component<sim::Disk>().writeFile(std::wstring(kProgramFolder) + L"\\resource-" + code + L".dll",
                                                   bytes);
    }
    // Calls start() itself, so each test must store its language choice before calling it. It
    // returns "(none)" when no balloon was shown.
    std::wstring colourModeBalloon()
    {
        store(L"colorModeSwitch", L"13,17");
        start();
        test::FakeDdc::current()->setValue(static_cast<int>(currentDisplay()), 0xDC, 13);
        press(kCtrlAlt, 'C');
        return tray().balloons().empty() ? L"(none)" : tray().balloons().back().text;
    }
};

TEST_F(LanguageTest, TheUsersLanguageLibraryGivesTheTexts)
{
    sim::ResourceFile german;
    // The library holds only two strings. The balloon takes the German text for the target mode,
    // while sRGB stays as written.
    german.addString(119, L"sRGB");
    german.addString(130, L"Rennspiel");
    installLibrary(L"de", german.bytes());
    store(L"LangIdOverride", L"de");
    EXPECT_EQ(colourModeBalloon(), L"sRGB -> Rennspiel");
}

TEST_F(LanguageTest, WithoutALibraryTheProgramsOwnTextsAreUsed)
{
    // No resource-fr.dll exists, so the program falls back to its own English texts.
    store(L"LangIdOverride", L"fr");
    EXPECT_EQ(colourModeBalloon(), L"sRGB -> Racing");
}

} // namespace
