// The tests' wait for another thread of the machine: it outlasts its machine time while the host
// has not yet given the thread its chance, and a wait given no host patience ends with its
// machine time.
#include <sim/Clock.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

void hostPause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(PatientWaitTest, AWaitOutlastsItsMachineTimeUntilTheHostsPatienceHasPassed)
{
    // 10 ms of machine time pass in a microsecond of the host's: a thread that needs a hundred
    // times that is still waited for.
    const sim::Clock clock(10000.0, 0, 0, 0);
    const uint64_t start = clock.nowMs();
    EXPECT_TRUE(clock.waitPatiently([&] { return clock.nowMs() - start >= 1000; }, hostPause, 10));
}

TEST(PatientWaitTest, AWaitGivenNoHostPatienceEndsWithItsMachineTime)
{
    const sim::Clock clock(100.0, 0, 0, 0);
    const uint64_t start = clock.nowMs();
    int looks = 0;
    EXPECT_FALSE(clock.waitPatiently([&] { return ++looks < 0; }, hostPause, 500, std::chrono::seconds(0)));
    EXPECT_GE(clock.nowMs() - start, 500u);
    EXPECT_GE(looks, 2);
}

} // namespace
