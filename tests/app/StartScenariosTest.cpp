// How a start ends: early exits by command line and by a running instance, and the state a
// finished run leaves (the stored window handle, the tray icon).
#include "AppFixture.h"
#include "DialogStandIn.h"

#include <ProductKey.h>
#include <RegisteredMessages.h>

#include <sim/PopupMenus.h>

namespace {

using test::AppTest;
using test::FakeNeighbours;
using test::RunningInstance;

class StartScenariosTest : public AppTest {
protected:
    void setRunAtStartup(const wchar_t* value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, VMK::kProductKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        const DWORD size = static_cast<DWORD>((wcslen(value) + 1) * sizeof(WCHAR));
        EXPECT_EQ(RegSetValueExW(key, L"run_at_startup", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), size),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    bool anyHiddenWindow() { return FindWindowW(L"TAVOMonovueClass", nullptr) != nullptr; }
};

// Starts that end before any window exists, with nothing else running.
struct EarlyExit {
    const char* name;
    const wchar_t* runAtStartup; // null: not set
    const wchar_t* commandLine;
};

class EarlyExitTest : public StartScenariosTest, public ::testing::WithParamInterface<EarlyExit> {};

TEST_P(EarlyExitTest, EndsAtOnceWithoutWindowIconOrStoredHandle)
{
    if (GetParam().runAtStartup)
        setRunAtStartup(GetParam().runAtStartup);
    EXPECT_EQ(runStart(GetParam().commandLine), 0);
    EXPECT_FALSE(anyHiddenWindow());
    EXPECT_TRUE(tray().icons().empty());
    EXPECT_FALSE(storedWindow().has_value());
    EXPECT_EQ(FakeNeighbours::get().guiShown, 0);
}

INSTANTIATE_TEST_SUITE_P(Starts, EarlyExitTest,
                         ::testing::Values(EarlyExit{"StartupFolderOff", L"0", L"startup_folder"},
                                           EarlyExit{"StartupFolderOffWithPath", L"0 (off)",
                                                     L"C:\\Monovue.exe startup_folder"},
                                           EarlyExit{"UninstallWithNothingRunning", nullptr, L"uninstall"}),
                         [](const ::testing::TestParamInfo<EarlyExit>& info) { return std::string(info.param.name); });

TEST_F(StartScenariosTest, StartupFolderShowsTheIconButNoDialog)
{
    setRunAtStartup(L"1");
    RunningInstance instance(L"startup_folder");
    ASSERT_TRUE(instance.waitUntilRunning());
    EXPECT_TRUE(hasTrayIcon(instance.window()));
    const auto icon = tray().icon(test::handleValue(instance.window()), 128);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->tip, L"TAVO Monovue");
    EXPECT_EQ(icon->callbackMessage, static_cast<uint32_t>(WM_USER + 2222));
    EXPECT_EQ(FakeNeighbours::get().guiShown, 0);
}

TEST_F(StartScenariosTest, AnOrdinaryStartShowsTheDialog)
{
    RunningInstance instance(L"");
    ASSERT_TRUE(instance.waitUntilRunning());
    EXPECT_TRUE(waitUntil([] { return FakeNeighbours::get().guiShown == 1; }));
}

TEST_F(StartScenariosTest, ASecondStartAsksTheFirstToShowItselfAndEnds)
{
    RunningInstance first(L"startup_folder");
    ASSERT_TRUE(first.waitUntilRunning());
    // A stale handle in "HWND" must not matter: the request goes to the window found.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, VMK::kProductKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    const DWORD stale = 0;
    RegSetValueExW(key, L"HWND", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stale), sizeof(stale));
    RegCloseKey(key);

    EXPECT_EQ(runStart(L""), 0);
    EXPECT_TRUE(waitUntil([] { return FakeNeighbours::get().guiShown == 1; }));
    EXPECT_FALSE(first.ended());
    EXPECT_EQ(tray().icons().size(), 1u);
}

TEST_F(StartScenariosTest, ASecondStartBringsTheRunningWindowToTheFrontItself)
{
    // Stepped, so that no wait of the busy instance runs out while a loaded host has not yet
    // run the second start.
    clock().setStepped(true);
    RunningInstance first(L"startup_folder");
    ASSERT_TRUE(first.waitUntilRunning());
    desktop().setForeground(otherProgramWindow());

    // The running instance is busy closing a dialog that answers only when this thread looks
    // at its queue, so the request to show itself waits: only the second start can bring the
    // window forward meanwhile.
    test::DialogStandIn dialog;
    ASSERT_TRUE(PostMessageW(first.window(), RegisterWindowMessageW(L"TAVOMonovueHotkey"), 0, 0));
    EXPECT_EQ(runStart(L""), 0);
    EXPECT_EQ(desktop().foreground(), test::handleValue(first.window()));
    EXPECT_EQ(FakeNeighbours::get().guiShown, 0);
    EXPECT_TRUE(dialog.waitFor(WM_CLOSE, 0));
    EXPECT_TRUE(waitUntil([] { return FakeNeighbours::get().guiShown == 1; }));
}

TEST_F(StartScenariosTest, UninstallEndsTheRunningInstanceCleanly)
{
    RunningInstance first(L"startup_folder");
    ASSERT_TRUE(first.waitUntilRunning());
    EXPECT_EQ(runStart(L"uninstall"), 0);
    EXPECT_EQ(first.waitForExit(), 0);
    EXPECT_EQ(storedWindow(), 0u);
    EXPECT_TRUE(tray().icons().empty());
}

TEST_F(StartScenariosTest, ExitFromTheTrayMenuLeavesNoHandleAndNoIcon)
{
    RunningInstance instance(L"startup_folder");
    ASSERT_TRUE(instance.waitUntilRunning());
    EXPECT_EQ(storedWindow(), test::handleValue(instance.window()));
    machine().component<sim::PopupMenus>().chooseCommand(3247);
    ASSERT_TRUE(tray().click(test::handleValue(instance.window()), 128, sim::Click::Right));
    EXPECT_EQ(instance.waitForExit(), 0);
    EXPECT_EQ(storedWindow(), 0u);
    EXPECT_TRUE(tray().icons().empty());
    EXPECT_FALSE(anyHiddenWindow());
}

TEST_F(StartScenariosTest, TheEndOfTheSessionEndsTheProgramButACancelledEndDoesNot)
{
    // Stepped, so that the program's answers to the session's end are never late for a busy
    // host's sake.
    clock().setStepped(true);
    RunningInstance instance(L"startup_folder");
    ASSERT_TRUE(instance.waitUntilRunning());
    desktop().broadcast(sim::SystemBroadcast::endSession(false, false));
    Sleep(500);
    EXPECT_FALSE(instance.ended());
    EXPECT_TRUE(hasTrayIcon(instance.window()));

    // When WM_ENDSESSION returns, the handle and the icon are already gone.
    EXPECT_TRUE(desktop().endSession(false));
    EXPECT_EQ(storedWindow(), 0u);
    EXPECT_TRUE(tray().icons().empty());
    EXPECT_EQ(instance.waitForExit(), 0);
}

TEST_F(StartScenariosTest, AnInstanceEndedWhileItStillStartsLeavesNothingBehind)
{
    // Ended before its window may exist, as a test that gives up on a slow start ends it.
    { RunningInstance instance(L"startup_folder"); }
    EXPECT_TRUE(tray().icons().empty());
    EXPECT_FALSE(anyHiddenWindow());
}

TEST_F(StartScenariosTest, OnlyWmCommandPassesTheMessageFilter)
{
    RunningInstance instance(L"startup_folder");
    ASSERT_TRUE(instance.waitUntilRunning());
    const auto window = desktop().window(test::handleValue(instance.window()));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->allowedMessages, (std::set<uint32_t>{WM_COMMAND}));
    EXPECT_EQ(window->className, L"TAVOMonovueClass");
    EXPECT_EQ(window->title, L"TAVO Monovue");
    EXPECT_FALSE(window->visible);
}

} // namespace
