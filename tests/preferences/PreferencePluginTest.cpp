// The preferences: stored decimal texts with their defaults and change events, autostart under
// the machine's Run key, and the Desktop shortcut.
#include "PreferencesFixture.h"
#include "support/MachineFiles.h"

#include <sim/Disk.h>
#include <sim/ShellLinkFile.h>

#include <gtest/gtest.h>

namespace test {
namespace {

using Preferences = PreferencesTest;

// Getter and setter of one on/off preference, with its key and its default.
struct Switch {
    const wchar_t* key;
    bool (VMK::IPreference::*get)();
    bool (VMK::IPreference::*set)(bool);
    bool byDefault;
};

const Switch kSwitches[] = {
    {L"context_menu", &VMK::IPreference::getContextMenu, &VMK::IPreference::setContextMenu, true},
    {L"always_on_top", &VMK::IPreference::getAlwaysOnTop, &VMK::IPreference::setAlwaysOnTop, false},
    {L"app_sync_messaging", &VMK::IPreference::getAppSyncMessaging, &VMK::IPreference::setAppSyncMessaging, true},
    {L"auto_pivot", &VMK::IPreference::getAutoPivot, &VMK::IPreference::setAutoPivot, true},
    {L"task_tray_menu", &VMK::IPreference::getTaskTrayMenu, &VMK::IPreference::setTaskTrayMenu, true},
    {L"enable_shortcut", &VMK::IPreference::getEnableShortcut, &VMK::IPreference::setEnableShortcut, false},
    {L"enable_auto_update", &VMK::IPreference::getEnableAutoUpdate, &VMK::IPreference::setEnableAutoUpdate, true},
};

TEST_F(Preferences, AMissingPreferenceReadsItsDefaultAndStoresIt)
{
    VMK::IPreference& preferences = start();
    for (const Switch& entry : kSwitches) {
        SCOPED_TRACE(testing::Message() << std::string(entry.key, entry.key + wcslen(entry.key)));
        EXPECT_FALSE(userValue(entry.key));
        EXPECT_EQ((preferences.*entry.get)(), entry.byDefault);
        EXPECT_EQ(userValue(entry.key), entry.byDefault ? L"1" : L"0");
    }
    EXPECT_TRUE(events.keys.empty());
}

TEST_F(Preferences, AChangePublishesItsKeyOnceAndTheSameValueNothing)
{
    VMK::IPreference& preferences = start();
    for (const Switch& entry : kSwitches) {
        if (std::wstring(entry.key) == L"enable_shortcut")
            continue; // it makes a file as well, tested below
        events.keys.clear();
        EXPECT_TRUE((preferences.*entry.set)(!entry.byDefault));
        EXPECT_TRUE((preferences.*entry.set)(!entry.byDefault));
        EXPECT_EQ(userValue(entry.key), entry.byDefault ? L"0" : L"1");
        EXPECT_EQ((preferences.*entry.get)(), !entry.byDefault);
        EXPECT_EQ(events.keys, std::vector<std::wstring>{entry.key});
    }
}

TEST_F(Preferences, WritingTheStoredDefaultPublishesNothing)
{
    VMK::IPreference& preferences = start();
    ASSERT_TRUE(preferences.getContextMenu());
    EXPECT_TRUE(preferences.setContextMenu(true));
    EXPECT_TRUE(events.keys.empty());
}

TEST_F(Preferences, AStoredTextThatIsNoNumberReadsAsTheDefault)
{
    setUserValue(L"context_menu", L"abc");
    setUserValue(L"always_on_top", L"1x");
    setUserValue(L"transparency", L"abc");
    VMK::IPreference& preferences = start();
    EXPECT_TRUE(preferences.getContextMenu());
    EXPECT_FALSE(preferences.getAlwaysOnTop());
    EXPECT_EQ(preferences.getTransparency(), 255);
    // A later change replaces the text.
    EXPECT_TRUE(preferences.setAlwaysOnTop(true));
    EXPECT_EQ(userValue(L"always_on_top"), L"1");
}

TEST_F(Preferences, TransparencyOutsideItsRangeStoresAndReadsTheMaximum)
{
    VMK::IPreference& preferences = start();
    EXPECT_EQ(preferences.getTransparency(), 255);
    EXPECT_EQ(userValue(L"transparency"), L"255");
    EXPECT_TRUE(preferences.setTransparency(200));
    EXPECT_EQ(preferences.getTransparency(), 200);
    EXPECT_TRUE(preferences.setTransparency(100));
    EXPECT_EQ(userValue(L"transparency"), L"255");
    EXPECT_TRUE(preferences.setTransparency(120));
    EXPECT_EQ(preferences.getTransparency(), 120);
    EXPECT_EQ(events.keys, (std::vector<std::wstring>{L"transparency", L"transparency", L"transparency"}));

    setUserValue(L"transparency", L"90");
    EXPECT_EQ(preferences.getTransparency(), 255);
    setUserValue(L"transparency", L"256");
    EXPECT_EQ(preferences.getTransparency(), 255);
    int minimum = 0;
    int maximum = 0;
    preferences.getTransparencyRange(&minimum, &maximum);
    EXPECT_EQ(minimum, 120);
    EXPECT_EQ(maximum, 255);
}

TEST_F(Preferences, AnElevatedRunWritesTheQuotedCommandToTheRunKey)
{
    setElevated(true);
    VMK::IPreference& preferences = start();
    EXPECT_TRUE(preferences.setRunAtStartup(false));
    EXPECT_FALSE(runValue());
    EXPECT_TRUE(preferences.setRunAtStartup(true));
    EXPECT_EQ(runValue(), L"\"C:\\Program Files (x86)\\Vellmark\\TAVO Monovue\\Monovue.exe\" startup_folder");
    EXPECT_EQ(userValue(L"run_at_startup"), L"1");
}

TEST_F(Preferences, WithoutRightsAndWithoutARunValueAutostartCannotBeTurnedOn)
{
    VMK::IPreference& preferences = start();
    // Read at construction: the default is stored, though nothing could be written to the Run key.
    EXPECT_EQ(userValue(L"run_at_startup"), L"1");
    EXPECT_FALSE(runValue());

    EXPECT_TRUE(preferences.setRunAtStartup(false));
    EXPECT_EQ(userValue(L"run_at_startup"), L"0");
    EXPECT_FALSE(preferences.setRunAtStartup(true));
    EXPECT_EQ(userValue(L"run_at_startup"), L"0");
    EXPECT_FALSE(preferences.getRunAtStartup());
    EXPECT_FALSE(runValue());
}

TEST_F(Preferences, ARunValueLeftByAnElevatedRunKeepsAutostartSwitchable)
{
    setElevated(true);
    start();
    ASSERT_TRUE(runValue());
    setElevated(false);

    VMK::IPreference& preferences = start();
    EXPECT_TRUE(preferences.setRunAtStartup(false));
    EXPECT_EQ(userValue(L"run_at_startup"), L"0");
    // The value stays (no rights to delete it), and a start through it quits on the stored "0".
    EXPECT_TRUE(runValue());
    EXPECT_TRUE(preferences.setRunAtStartup(true));
    EXPECT_EQ(userValue(L"run_at_startup"), L"1");
}

TEST_F(Preferences, ConstructionFollowsTheStoredAutostart)
{
    setElevated(true);
    setUserValue(L"run_at_startup", L"0");
    start();
    EXPECT_FALSE(runValue());
    setUserValue(L"run_at_startup", L"1");
    start();
    EXPECT_TRUE(runValue());
}

TEST_F(Preferences, TheShortcutIsMadeOnceAndDeletedWhenTurnedOff)
{
    VMK::IPreference& preferences = start();
    const std::wstring path = std::wstring(kDesktop) + L"\\TAVO Monovue.lnk";
    EXPECT_TRUE(preferences.setShortcutDescription(L"Monitor settings"));
    EXPECT_TRUE(preferences.setEnableShortcut(true));
    const auto bytes = machine().component<sim::Disk>().readFile(path);
    ASSERT_TRUE(bytes);
    const auto link = sim::ShellLinkFile::parse(*bytes);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->localPath, std::wstring(kProgramFolder) + L"\\Monovue.exe");
    EXPECT_EQ(link->description, L"Monitor settings");
    EXPECT_EQ(userValue(L"enable_shortcut"), L"1");

    // On again while on: the file is not made anew.
    machine().component<sim::Disk>().writeFile(path, {'x'});
    EXPECT_TRUE(preferences.setEnableShortcut(true));
    EXPECT_EQ(machine().component<sim::Disk>().readFile(path), std::vector<uint8_t>{'x'});

    EXPECT_TRUE(preferences.setEnableShortcut(false));
    EXPECT_FALSE(fileExists(path));
    EXPECT_EQ(userValue(L"enable_shortcut"), L"0");
}

TEST_F(Preferences, OnlyAPlainLinkNameNamesTheShortcut)
{
    VMK::PreferencePlugin& preferences = start();
    EXPECT_EQ(preferences.shortcutPath(), std::wstring(kDesktop) + L"\\TAVO Monovue.lnk");
    for (const wchar_t* name : {L"..\\x.lnk", L"C:\\x.lnk", L"x.txt", L"../x.lnk", L"x:y.lnk", L".lnk", L"", L"x.lnk\\.."}) {
        EXPECT_FALSE(preferences.setShortcutName(name)) << std::string(name, name + wcslen(name));
        EXPECT_EQ(preferences.shortcutPath(), std::wstring(kDesktop) + L"\\TAVO Monovue.lnk");
    }
    EXPECT_TRUE(preferences.setShortcutName(L"Monitors.LNK"));
    EXPECT_EQ(preferences.shortcutPath(), std::wstring(kDesktop) + L"\\Monitors.LNK");
}

TEST_F(Preferences, AShortcutThatCannotBeSavedLeavesThePreferenceOff)
{
    VMK::IPreference& preferences = start();
    // A folder in the shortcut's place: no file can be saved there.
    ASSERT_TRUE(machine().component<sim::Disk>().createFolders(std::wstring(kDesktop) + L"\\TAVO Monovue.lnk"));
    EXPECT_FALSE(preferences.setEnableShortcut(true));
    EXPECT_EQ(userValue(L"enable_shortcut"), L"0");
    EXPECT_TRUE(events.keys.empty());
}

} // namespace
} // namespace test
