// The Windows build on a real Win32 (Wine): the program starts, shows its tray icon, writes its
// log, hands a second start over to the first, and ends on its Exit command (or WM_CLOSE) with
// exit code 0, its icon gone and its stored window handle cleared; the probe lists Wine's display.
#include "WineSession.h"
#include "support/RequiredTool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

constexpr const char* kProgram = "app/Monovue.exe";
constexpr const char* kPeer = "tests/helpers/desktop_peer.exe";
constexpr const char* kWindowClass = "TAVOMonovueClass";
constexpr const char* kProductKey = "Software\\Vellmark\\TAVO Monovue";
constexpr const char* kTip = "TAVO Monovue";
constexpr int kWmClose = 0x0010;
constexpr int kWmCommand = 0x0111;
constexpr int kExitCommand = 3247;
constexpr int kSeconds = 60; // for anything Wine does; generous, for a loaded machine

class WineSmokeTest : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string reason = wine::WineSession::unavailableReason();
        if (!reason.empty())
            SKIP_FOR_MISSING_TOOL("Wine smoke test skipped: " + reason);
        session_.emplace();
        ASSERT_EQ(session_->error(), "");
    }

    wine::WineSession& session() { return *session_; }

    // The program's log: UTF-16LE without byte-order mark, here only ASCII.
    std::string log()
    {
        std::ifstream in(session().folder() + "/monovue.log", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string text;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            text += bytes[i + 1] ? '?' : bytes[i];
        return text;
    }

    // Polls `condition` every 200 ms for up to kSeconds.
    template <class Condition>
    bool eventually(Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kSeconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return true;
    }

    // The hidden window's handle as the peer finds it; 0 when there is none.
    unsigned long hiddenWindow()
    {
        std::string output;
        return session().run(kPeer, {"find", kWindowClass}, kSeconds, &output) == 0 ? std::strtoul(output.c_str(), nullptr, 10) : 0;
    }

    bool iconExists(unsigned long window)
    {
        return session().run(kPeer, {"icon", std::to_string(window), "128", kTip}, kSeconds) == 0;
    }

    // Starts the program as the Startup folder does (no user interface) and waits for its window.
    pid_t startProgram(unsigned long& window)
    {
        const pid_t program = session().start(kProgram, {"startup_folder"}, session().folder() + "/first.out");
        window = 0;
        if (program > 0)
            eventually([&] { return (window = hiddenWindow()) != 0; });
        return program;
    }

    std::optional<wine::WineSession> session_;
};

TEST_F(WineSmokeTest, StartsShowsItsIconHandsOverToASecondStartAndEndsOnItsExitCommand)
{
    unsigned long window = 0;
    const pid_t first = startProgram(window);
    ASSERT_GT(first, 0);
    ASSERT_NE(window, 0u) << "no window of class " << kWindowClass;
    EXPECT_TRUE(eventually([&] { return session().userDword(kProductKey, "HWND") == window; }));
    EXPECT_TRUE(iconExists(window));
    EXPECT_NE(log().find(" - [InitInstance] command line: startup_folder\n"), std::string::npos) << log();
    EXPECT_EQ(log().find("no application icon"), std::string::npos) << log();

    // A second start finds the first one's window, asks it to show itself and ends.
    EXPECT_EQ(session().run(kProgram, {}, kSeconds), 0);
    EXPECT_TRUE(eventually([&] { return log().find("ShowTintwellGui\n") != std::string::npos; })) << log();

    // The tray menu's Exit.
    ASSERT_EQ(session().run(kPeer, {"post", kWindowClass, std::to_string(kWmCommand), std::to_string(kExitCommand)}, kSeconds), 0);
    const std::optional<int> exitCode = session().wait(first, kSeconds);
    ASSERT_TRUE(exitCode.has_value()) << "the program did not end on its Exit command";
    EXPECT_EQ(*exitCode, 0) << "a normal end";
    EXPECT_EQ(session().userDword(kProductKey, "HWND"), 0u);
    EXPECT_FALSE(iconExists(window));
}

// Closing the hidden window (as a task manager's "close" or a session tool does) ends the
// program instead of leaving a process without its window behind.
TEST_F(WineSmokeTest, ClosingTheHiddenWindowLeavesNoProcessBehind)
{
    unsigned long window = 0;
    const pid_t program = startProgram(window);
    ASSERT_GT(program, 0);
    ASSERT_NE(window, 0u);
    ASSERT_EQ(session().run(kPeer, {"post", kWindowClass, std::to_string(kWmClose), "0"}, kSeconds), 0);
    const std::optional<int> exitCode = session().wait(program, kSeconds);
    ASSERT_TRUE(exitCode.has_value()) << "the program still runs without its window";
    EXPECT_EQ(*exitCode, 0) << "a normal end";
    EXPECT_FALSE(iconExists(window));
}

TEST_F(WineSmokeTest, ProbeListsWinesDisplay)
{
    std::string output;
    ASSERT_EQ(session().run("tools/probe/monovue-probe.exe", {}, kSeconds, &output), 0) << output;
    // JSON of "\\.\DISPLAY1", the display Wine's X11 driver gives the X screen.
    const std::string display = "\"device\":\"\\\\\\\\.\\\\DISPLAY1\"";
    EXPECT_NE(output.find("{\"kind\":\"adapter\",\"index\":0," + display), std::string::npos) << output;
    EXPECT_NE(output.find("{\"kind\":\"screen\"," + display), std::string::npos) << output;
    EXPECT_NE(output.find("\"kind\":\"monitor\""), std::string::npos) << output;
}

} // namespace
