// Time as the program reads it: all from the machine's clock.
#include "support/MachineTest.h"
#include "support/MachineThread.h"

#include "kernel/Threads.h"

#include <windows.h>

#include <mutex>

namespace {

// Stepped from its boot: two seconds before midnight, a host that is slow to reach the test's
// first look would otherwise find the next day already.
constexpr const char* kFixedMachine = R"(<machine name="fixed">
  <clock start="2026-03-01T23:59:58" uptime-ms="4294967000" utc-offset-minutes="60" stepped="true"/>
</machine>)";

class TimeTest : public test::MachineTest {
protected:
    TimeTest() : MachineTest(kFast, kFixedMachine) {}

    // Whether the thread is inside one of the machine's waits, where a change of speed reaches it.
    static bool isInAWait(HANDLE thread)
    {
        const auto object = win32::kernel::objectAs<win32::kernel::ThreadObject>(thread);
        std::lock_guard held(win32::kernel::lock());
        return object->kernelWaits > 0;
    }
};

TEST_F(TimeTest, TickCountsStartAtTheUptimeAndTheThirtyTwoBitOneWraps)
{
    const ULONGLONG start = GetTickCount64();
    EXPECT_GE(start, 4294967000u);
    Sleep(1000);
    const ULONGLONG later = GetTickCount64();
    EXPECT_GE(later - start, 1000u);
    EXPECT_GT(later, 0xFFFFFFFFull);
    EXPECT_LT(GetTickCount(), 60000u); // wrapped past 2^32 ms
}

TEST_F(TimeTest, WallClockFollowsTheDescriptionAndRunsOn)
{
    SYSTEMTIME local{}, utc{};
    GetLocalTime(&local);
    GetSystemTime(&utc);
    EXPECT_EQ(local.wYear, 2026);
    EXPECT_EQ(local.wMonth, 3);
    EXPECT_EQ(local.wDay, 1);
    EXPECT_EQ(local.wHour, 23);
    EXPECT_EQ(local.wDayOfWeek, 0); // a Sunday
    EXPECT_EQ(utc.wHour, 22);

    Sleep(3000);
    GetLocalTime(&local);
    EXPECT_EQ(local.wMonth, 3);
    EXPECT_EQ(local.wDay, 2);
    EXPECT_EQ(local.wHour, 0);

    FILETIME fileTime{};
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &fileTime));
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&fileTime, &back));
    EXPECT_EQ(back.wYear, utc.wYear);
    EXPECT_EQ(back.wMinute, utc.wMinute);
    EXPECT_EQ(back.wSecond, utc.wSecond);
}

TEST_F(TimeTest, PerformanceCounterMeasuresMachineTime)
{
    LARGE_INTEGER frequency{}, before{}, after{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    const uint64_t startMs = clock().nowMs();
    QueryPerformanceCounter(&before);
    Sleep(2000);
    QueryPerformanceCounter(&after);
    const uint64_t endMs = clock().nowMs();
    const double seconds = static_cast<double>(after.QuadPart - before.QuadPart) / frequency.QuadPart;
    EXPECT_GE(seconds, 2.0);
    // However long a loaded host made the sleep, the counter saw no more than the machine clock.
    EXPECT_LE(seconds, static_cast<double>(endMs - startMs + 2) / 1000.0);
}

TEST_F(TimeTest, ChangingTheSpeedWakesWaitsToReMeasure)
{
    clock().setStepped(false);
    clock().setSpeed(1.0);
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Hours of host time at the speed the wait begins with; moments at the speed it ends with.
    constexpr DWORD kWaitMs = 10'000'000;
    DWORD result = 0;
    uint64_t waited = 0;
    test::MachineThread waiter([&] {
        const uint64_t before = clock().nowMs();
        result = WaitForSingleObject(event, kWaitMs);
        waited = clock().nowMs() - before;
    });
    ASSERT_TRUE(waiter.started());
    ASSERT_TRUE(test::waitUntil([&] { return isInAWait(waiter.handle()); }));
    clock().setSpeed(100000.0);
    // A wait that kept measuring at the old speed would end hours later: the join gives up, and
    // the event then ends the wait.
    const bool endedInTime = waiter.join();
    SetEvent(event);
    EXPECT_TRUE(endedInTime);
    ASSERT_TRUE(waiter.join());
    EXPECT_EQ(result, WAIT_TIMEOUT);
    EXPECT_GE(waited, kWaitMs);
    CloseHandle(event);
}

} // namespace
