// Timers on the machine clock: WM_TIMER comes when the queue has nothing else, one per timer
// however long the thread did not look (coalesced), and a timer procedure runs on dispatch.
#include "WindowFixture.h"
#include "support/WaitUntil.h"

namespace {

using test::Recorder;

class TimersTest : public test::WindowTest {};

std::vector<uint64_t> g_procedureTimes;

void CALLBACK timerProcedure(HWND, UINT message, UINT_PTR, DWORD)
{
    if (message == WM_TIMER)
        g_procedureTimes.push_back(sim::Machine::current().clock().nowMs());
}

TEST_F(TimersTest, FiresOnTheMachineClockAndCoalesces)
{
    Recorder recorder;
    HWND window = createWindow(recorder);
    // Stepped, so that a busy host's pause between the timer coming due and this thread running
    // does not pass for machine time.
    clock().setStepped(true);
    const uint64_t start = clock().nowMs();
    ASSERT_EQ(SetTimer(window, 0x8001, 1000, nullptr), 0x8001u);

    MSG message;
    ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(message.hwnd, window);
    EXPECT_EQ(message.wParam, 0x8001u);
    EXPECT_GE(clock().nowMs() - start, 1000u);
    EXPECT_LT(clock().nowMs() - start, 1500u);
    DispatchMessageW(&message);
    EXPECT_EQ(recorder.messages(WM_TIMER).size(), 1u);

    // Four intervals without looking give one WM_TIMER, not four.
    Sleep(4500);
    int timers = 0;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        timers += message.message == WM_TIMER;
    EXPECT_EQ(timers, 1);

    // Posted messages come first.
    Sleep(1100);
    ASSERT_TRUE(PostMessageW(window, WM_USER, 0, 0));
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER));
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_TIMER));

    ASSERT_TRUE(KillTimer(window, 0x8001));
    EXPECT_FALSE(KillTimer(window, 0x8001));
    Sleep(1500);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(TimersTest, TimerProcedureAndThreadTimers)
{
    g_procedureTimes.clear();
    const uint64_t start = clock().nowMs();
    const UINT_PTR id = SetTimer(nullptr, 0, 500, timerProcedure);
    ASSERT_NE(id, 0u);
    MSG message;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
        EXPECT_EQ(message.hwnd, nullptr);
        DispatchMessageW(&message);
    }
    ASSERT_EQ(g_procedureTimes.size(), 3u);
    EXPECT_GE(g_procedureTimes[2] - start, 1500u);
    // A made-up procedure address in a WM_TIMER is never called.
    MSG forged{nullptr, WM_TIMER, id, reinterpret_cast<LPARAM>(&g_procedureTimes), 0, {}};
    DispatchMessageW(&forged);
    EXPECT_EQ(g_procedureTimes.size(), 3u);
    EXPECT_TRUE(KillTimer(nullptr, id));
}

TEST_F(TimersTest, AnyThreadOfTheProcessMaySetATimerOnAWindow)
{
    Recorder recorder;
    test::WindowThread owner(recorder);
    std::thread([&] { EXPECT_EQ(SetTimer(owner.window(), 7, 100, nullptr), 7u); }).join();
    ASSERT_TRUE(test::waitUntil([&] { return !recorder.messages(WM_TIMER).empty(); }));
    EXPECT_EQ(recorder.messages(WM_TIMER)[0].threadId, owner.threadId());
}

} // namespace
