// What the hidden window does with its commands and registered messages: colour modes, the
// hotkey that toggles the main dialog, the displays-changed notice passed on to the dialog, and
// the ways its run ends.
#include "AppFixture.h"
#include "DialogStandIn.h"
#include "FakeBrandDisplays.h"

#include <IExecute.h>

namespace {

using test::AppTest;
using test::CallJob;
using test::DialogStandIn;
using test::FakeBrandDisplays;
using test::FakeNeighbours;
using test::RunningInstance;

class HiddenWindowCommandsTest : public AppTest {
protected:
    // A moderate speed, so that the waits for the run's end leave a loaded host wall time.
    HiddenWindowCommandsTest() : AppTest(5.0) {}

    void SetUp() override
    {
        instance_ = std::make_unique<RunningInstance>(L"startup_folder", &displays_);
        ASSERT_TRUE(instance_->waitUntilRunning());
    }

    void TearDown() override { instance_.reset(); }

    HWND hidden() { return instance_->window(); }

    FakeBrandDisplays displays_;
    std::unique_ptr<RunningInstance> instance_;
};

TEST_F(HiddenWindowCommandsTest, EachColourModeCommandWritesItsValueToTheDisplayItNames)
{
    // Command 1025 + i writes the i-th value.
    const DWORD values[16] = {13, 19, 247, 35, 17, 11, 18, 3, 14, 0, 3, 21, 22, 23, 24, 20};
    std::vector<std::pair<int, DWORD>> expected;
    for (UINT i = 0; i < 16; ++i) {
        SendMessageW(hidden(), WM_COMMAND, (3u << 16) | (1025 + i), 0);
        expected.emplace_back(3, values[i]);
    }
    // Without a display in the high word, the current one; the neighbours of the range write nothing.
    SendMessageW(hidden(), WM_COMMAND, 1030, 0);
    expected.emplace_back(0, 11);
    SendMessageW(hidden(), WM_COMMAND, 1024, 0);
    SendMessageW(hidden(), WM_COMMAND, 1041, 0);
    EXPECT_EQ(displays_.writes(), expected);
}

TEST_F(HiddenWindowCommandsTest, TheHotkeyMessageOpensTheDialogOrClosesTheOpenOne)
{
    const UINT hotkey = RegisterWindowMessageW(L"TAVOMonovueHotkey");
    ASSERT_TRUE(PostMessageW(hidden(), hotkey, 0, 0));
    EXPECT_TRUE(waitUntil([] { return FakeNeighbours::get().guiShown == 1; }));

    DialogStandIn dialog;
    ASSERT_TRUE(PostMessageW(hidden(), hotkey, 0, 0));
    EXPECT_TRUE(dialog.waitFor(WM_CLOSE, 0));
    EXPECT_EQ(FakeNeighbours::get().guiShown, 1);
}

TEST_F(HiddenWindowCommandsTest, DisplaysChangedReachesTheDialogAs3254)
{
    DialogStandIn dialog;
    ASSERT_TRUE(PostMessageW(hidden(), WM_COMMAND, 3269, 0));
    EXPECT_TRUE(dialog.waitFor(WM_COMMAND, 3254));
    EXPECT_EQ(dialog.messages(), (std::vector<std::pair<UINT, WPARAM>>{{WM_COMMAND, 3254}}));
}

TEST_F(HiddenWindowCommandsTest, CloseEndsTheRunAsExitDoesAndANewStartRuns)
{
    ASSERT_TRUE(PostMessageW(hidden(), WM_CLOSE, 0, 0));
    EXPECT_EQ(instance_->waitForExit(), 0);
    EXPECT_EQ(storedWindow(), 0u);
    EXPECT_TRUE(tray().icons().empty());
    EXPECT_EQ(FindWindowW(L"TAVOMonovueClass", nullptr), nullptr);

    RunningInstance next(L"startup_folder");
    EXPECT_TRUE(next.waitUntilRunning());
}

TEST_F(HiddenWindowCommandsTest, AHiddenWindowDestroyedFromWithinEndsTheRun)
{
    std::shared_ptr<VMK::IVMKJob> job = std::make_shared<CallJob>([window = hidden()] { DestroyWindow(window); });
    std::shared_ptr<VMK::WorkOperation> token;
    ASSERT_TRUE(VMK::g_dispatcher->runOnUiThread(&job, &token, 0));
    // Not a normal end: the process says so.
    EXPECT_EQ(instance_->waitForExit(), 2);
    EXPECT_EQ(storedWindow(), 0u);
    EXPECT_TRUE(tray().icons().empty());
}

} // namespace
