// The preferences: stored decimal texts with their defaults and change events, autostart under
// the machine's or the user's Run key, and the Desktop shortcut.
#include "PreferencesFixture.h"
#include "support/MachineFiles.h"

#include <sim/Disk.h>
#include <sim/Registry.h>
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

constexpr const wchar_t* kCommand =
    L"\"C:\\Program Files (x86)\\Vellmark\\TAVO Monovue\\Monovue.exe\" startup_folder";
// The program's own file as an installer may write it: unquoted, in other capitals, no argument.
constexpr const wchar_t* kInstallersCommand = L"c:\\program files (x86)\\vellmark\\tavo monovue\\MONOVUE.EXE";
// A value from a folder the program was moved out of: it starts nothing.
constexpr const wchar_t* kStaleCommand = L"\"C:\\Old place\\Monovue.exe\" startup_folder";

bool startsTheProgram(const wchar_t* command)
{
    return command != nullptr && std::wstring(command) != kStaleCommand;
}

// A change of "Start with Windows" from a set of Run values, as this user may make it.
struct AutostartCase {
    const char* name;
    bool elevated;                          // an administrator's program with its rights
    const wchar_t* machineBefore;           // the machine's Run value before; null: none
    const wchar_t* userBefore;              // the user's
    bool ask;                               // on or off
    bool taken;                             // what the set answers
    const wchar_t* machineAfter;
    const wchar_t* userAfter;
    VMK::IAutostartState::Refusal refusal;
};

using Refusal = VMK::IAutostartState::Refusal;
const AutostartCase kAutostartCases[] = {
    {"a standard user gets the user's value", false, nullptr, nullptr, true, true, nullptr, kCommand, Refusal::None},
    {"the machine's value replaces the user's", true, nullptr, kInstallersCommand, true, true, kCommand, nullptr,
     Refusal::None},
    {"an installer's value is not doubled", false, kInstallersCommand, kCommand, true, true, kInstallersCommand,
     nullptr, Refusal::None},
    {"off without rights keeps the machine's value", false, kInstallersCommand, kCommand, false, false,
     kInstallersCommand, nullptr, Refusal::MachineValueStays},
    {"off removes the user's value", false, nullptr, kCommand, false, true, nullptr, nullptr, Refusal::None},
    {"off with rights removes both", true, kInstallersCommand, kCommand, false, true, nullptr, nullptr, Refusal::None},
    {"on replaces a stale user value", false, nullptr, kStaleCommand, true, true, nullptr, kCommand, Refusal::None},
    {"on beside a stale machine value that stays", false, kStaleCommand, nullptr, true, true, kStaleCommand, kCommand,
     Refusal::None},
    {"off beside a stale machine value that stays", false, kStaleCommand, kCommand, false, true, kStaleCommand,
     nullptr, Refusal::None},
    {"on with rights replaces a stale machine value", true, kStaleCommand, kStaleCommand, true, true, kCommand, nullptr,
     Refusal::None},
};

TEST_F(Preferences, StartWithWindowsIsOnExactlyWhileARunValueStartsTheProgram)
{
    for (const AutostartCase& entry : kAutostartCases) {
        SCOPED_TRACE(entry.name);
        setElevated(false);
        setUserValue(L"run_at_startup", L"0");
        VMK::PreferencePlugin& preferences = start();
        // The values are put in place after the construction, which writes them as well; the
        // switch shows them, whatever was stored.
        putRunValue(HKEY_LOCAL_MACHINE, entry.machineBefore);
        putRunValue(HKEY_CURRENT_USER, entry.userBefore);
        EXPECT_EQ(preferences.getRunAtStartup(),
                  startsTheProgram(entry.machineBefore) || startsTheProgram(entry.userBefore));
        setElevated(entry.elevated);

        EXPECT_EQ(preferences.setRunAtStartup(entry.ask), entry.taken);
        EXPECT_EQ(runValue(HKEY_LOCAL_MACHINE), entry.machineAfter ? std::optional<std::wstring>(entry.machineAfter)
                                                                   : std::nullopt);
        EXPECT_EQ(runValue(HKEY_CURRENT_USER), entry.userAfter ? std::optional<std::wstring>(entry.userAfter)
                                                               : std::nullopt);
        const bool starts = startsTheProgram(entry.machineAfter) || startsTheProgram(entry.userAfter);
        EXPECT_EQ(preferences.getRunAtStartup(), starts);
        EXPECT_EQ(preferences.autostartRefusal(), entry.refusal);
        // A start through the value that stays is not ended by a stored "0".
        EXPECT_EQ(userValue(L"run_at_startup"), starts ? L"1" : L"0");
    }
}

// A Run value starts the program when its command names the program's own file, however Windows
// reads it: quoted or not, its arguments right after the closing quote, a REG_EXPAND_SZ value's
// variables expanded, folders in their 8.3 short form. Any other file, in another folder or by a
// longer name, starts something else.
TEST_F(Preferences, ARunValueCountsOnlyWhenItNamesTheProgramsOwnFile)
{
    const struct {
        const wchar_t* command;
        DWORD type;
        bool starts;
    } cases[] = {
        {kCommand, REG_SZ, true},
        {L"C:\\Program Files (x86)\\Vellmark\\TAVO Monovue\\Monovue.exe startup_folder", REG_SZ, true},
        {L"\"C:\\PROGRAM FILES (X86)\\Vellmark\\TAVO Monovue\\monovue.exe\"", REG_SZ, true},
        {L"\"C:\\Program Files (x86)\\Vellmark\\TAVO Monovue\\Monovue.exe\"startup_folder", REG_SZ, true},
        {L"\"%ProgramFiles(x86)%\\Vellmark\\TAVO Monovue\\Monovue.exe\" startup_folder", REG_EXPAND_SZ, true},
        {L"%SystemDrive%\\Program Files (x86)\\Vellmark\\TAVO Monovue\\Monovue.exe", REG_EXPAND_SZ, true},
        {L"\"%ProgramFiles(x86)%\\Vellmark\\TAVO Monovue\\Monovue.exe\" startup_folder", REG_SZ, false},
        {L"C:\\PROGRA~2\\Vellmark\\TAVOMO~1\\Monovue.exe startup_folder", REG_SZ, true},
        {L"\"c:\\progra~2\\vellmark\\tavomo~1\\MONOVUE.EXE\" startup_folder", REG_SZ, true},
        {L"C:\\PROGRA~1\\Vellmark\\TAVOMO~1\\Monovue.exe startup_folder", REG_SZ, false},
        {L"C:\\PROGRA~2\\Vellmark\\TAVOMO~2\\Monovue.exe", REG_SZ, false},
        // Unquoted, a short name before a long one that holds a blank.
        {L"C:\\PROGRA~2\\Vellmark\\TAVO Monovue\\Monovue.exe startup_folder", REG_SZ, true},
        {L"C:\\PROGRA~2\\Vellmark\\TAVO Monovue\\Monovue.exe.old startup_folder", REG_SZ, false},
        {kStaleCommand, REG_SZ, false},
        {L"\"C:\\Program Files (x86)\\Vellmark\\TAVO Monovue\\Monovue.exe.old\" startup_folder", REG_SZ, false},
        {L"C:\\Program Files (x86)\\Vellmark\\TAVO Monovue\\Monovue.exe2", REG_SZ, false},
        {L"\"C:\\Program Files (x86)\\Vellmark\\TAVO Monovue\\Monovue.exe", REG_SZ, false},
        {L"", REG_SZ, false},
    };
    // The program's file, and a copy in the folder whose short name comes first.
    const sim::Disk& disk = machine().component<sim::Disk>();
    ASSERT_TRUE(disk.writeFile(std::wstring(kProgramFolder) + L"\\Monovue.exe", {'M', 'Z'}));
    ASSERT_TRUE(disk.writeFile(L"C:\\Program Files\\Vellmark\\TAVO Monovue\\Monovue.exe", {'M', 'Z'}));
    setUserValue(L"run_at_startup", L"0");
    VMK::PreferencePlugin& preferences = start();
    for (const auto& entry : cases) {
        SCOPED_TRACE(testing::Message() << std::string(entry.command, entry.command + wcslen(entry.command))
                                        << (entry.type == REG_EXPAND_SZ ? " (REG_EXPAND_SZ)" : ""));
        putRunValue(HKEY_CURRENT_USER, entry.command, entry.type);
        EXPECT_EQ(preferences.getRunAtStartup(), entry.starts);
    }
}

TEST_F(Preferences, ConstructionFollowsTheStoredAutostart)
{
    setElevated(true);
    setUserValue(L"run_at_startup", L"0");
    start();
    EXPECT_FALSE(runValue());
    setUserValue(L"run_at_startup", L"1");
    start();
    EXPECT_EQ(runValue(), kCommand);
    EXPECT_FALSE(runValue(HKEY_CURRENT_USER));

    // A standard user who had it off finds the value an administrator wrote since: it starts the
    // program, and the switch says so and why.
    setUserValue(L"run_at_startup", L"0");
    setElevated(false);
    VMK::PreferencePlugin& preferences = start();
    EXPECT_EQ(runValue(), kCommand);
    EXPECT_TRUE(preferences.getRunAtStartup());
    EXPECT_EQ(preferences.autostartRefusal(), Refusal::MachineValueStays);
    EXPECT_EQ(userValue(L"run_at_startup"), L"1");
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

// The switch reads what the settings keep: a change they refuse leaves the Desktop as the switch
// reads, with the settings' reason the thread's last error, so that the page's "not changed" is
// true of the shortcut too.
TEST_F(Preferences, AShortcutSwitchTheSettingsRefuseLeavesTheDesktopAsTheSwitchReads)
{
    VMK::IPreference& preferences = start();
    const std::wstring path = std::wstring(kDesktop) + L"\\TAVO Monovue.lnk";
    sim::Registry& registry = machine().component<sim::Registry>();

    registry.refuseChanges(true);
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(preferences.setEnableShortcut(true));
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_FALSE(preferences.getEnableShortcut());
    EXPECT_FALSE(fileExists(path));
    EXPECT_TRUE(events.keys.empty());
    // A file of the person's own in the shortcut's place stays theirs.
    auto& disk = machine().component<sim::Disk>();
    ASSERT_TRUE(disk.writeFile(path, {'x'}));
    EXPECT_FALSE(preferences.setEnableShortcut(true));
    EXPECT_EQ(disk.readFile(path), std::vector<uint8_t>{'x'});
    EXPECT_FALSE(fileExists(path + L".previous"));

    registry.refuseChanges(false);
    ASSERT_TRUE(preferences.setEnableShortcut(true));
    ASSERT_TRUE(fileExists(path));
    events.keys.clear();
    registry.refuseChanges(true);
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(preferences.setEnableShortcut(false));
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(preferences.getEnableShortcut());
    EXPECT_TRUE(fileExists(path));
    EXPECT_TRUE(events.keys.empty());
}

} // namespace
} // namespace test
