// Two real processes of one machine: a second process finds the first one's top-level window
// (never a message-only one) and posts to it; the messages arrive in the first one's queue.
#include "WindowFixture.h"
#include "support/HelperProgram.h"
#include "support/WaitUntil.h"

#include <sys/wait.h>

#include <string>

namespace {

using test::Recorder;

class CrossProcessTest : public test::WindowTest {
protected:
    // Runs the peer program on this test's machine and returns its exit code.
    int runPeer(const std::string& windowClass, const std::string& command, const std::string& message,
                const std::string& commandLParam = {})
    {
        std::vector<std::string> arguments{windowClass, command, message};
        if (!commandLParam.empty())
            arguments.push_back(commandLParam);
        const pid_t child = test::startHelperProgram(machine().root(), MONOVUE_WINDOW_PEER, arguments);
        if (child < 0)
            return -1;
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    // Pumps until the recorder saw the message, or both the machine time and a minute of the
    // host's have run out: the post crosses processes, which a busy host may be slow to carry.
    bool pumpUntil(Recorder& recorder, UINT message, DWORD milliseconds)
    {
        return test::waitUntil(
            [&] {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
                pump();
                return !recorder.messages(message).empty();
            },
            milliseconds);
    }
};

TEST_F(CrossProcessTest, ASecondProcessFindsTheWindowAndPostsACommand)
{
    Recorder hidden;
    createWindow(hidden, 0, HWND_MESSAGE);
    EXPECT_EQ(runPeer("MonovueTestWindow", "3251", "TAVODisplayUninstall"), 2); // message-only: not found

    Recorder recorder;
    HWND window = createWindow(recorder, WS_POPUP, nullptr, L"TAVO Monovue");
    const UINT uninstall = RegisterWindowMessageW(L"TAVODisplayUninstall");
    ASSERT_EQ(runPeer("monovuetestwindow", "3251", "tavodisplayuninstall"), 0);

    ASSERT_TRUE(pumpUntil(recorder, uninstall, 20000));
    const auto commands = recorder.messages(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].window, window);
    EXPECT_EQ(commands[0].wParam, 3251u);
    EXPECT_EQ(commands[0].lParam, 0);
    EXPECT_EQ(recorder.messages(uninstall)[0].wParam, 1u); // the same number in both processes
    EXPECT_TRUE(hidden.messages(WM_COMMAND).empty());
}

TEST_F(CrossProcessTest, TheCommandCarriesTheLParamTheOtherProcessChose)
{
    Recorder recorder;
    createWindow(recorder, WS_POPUP, nullptr, L"TAVO Monovue");
    const UINT uninstall = RegisterWindowMessageW(L"TAVODisplayUninstall");
    // A value no pointer of this process has: the receiver must not take it for one.
    ASSERT_EQ(runPeer("MonovueTestWindow", "3259", "TAVODisplayUninstall", "0xdeadbeef"), 0);

    ASSERT_TRUE(pumpUntil(recorder, uninstall, 20000));
    const auto commands = recorder.messages(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, 3259u);
    EXPECT_EQ(static_cast<uint64_t>(commands[0].lParam), 0xdeadbeefu);
}

TEST_F(CrossProcessTest, ADestroyedWindowIsNoLongerFound)
{
    Recorder recorder;
    HWND window = createWindow(recorder, WS_POPUP, nullptr, L"gone soon");
    DestroyWindow(window);
    EXPECT_EQ(runPeer("MonovueTestWindow", "1", "Anything"), 2);
}

} // namespace
