// Timers on the hidden window: their jobs run on the window's thread after their interval on
// the machine clock, drawn ids come from 0x8001 to 0xEFFF and return when a timer ends, and a
// token of a replaced timer no longer touches the timer that replaced it.
#include "ProductFixture.h"

#include <VMKJobBase.h>

#include <atomic>

namespace {

// Counts its runs and remembers the last one's thread and machine time.
class ProbeJob : public VMK::VMKJobBase {
public:
    explicit ProbeJob(sim::Clock& clock) : VMKJobBase(0), clock_(clock) {}

    VMK::WorkResult run(VMK::WorkOperation*) override
    {
        thread = GetCurrentThreadId();
        atMs = clock_.nowMs();
        ++runs;
        return {};
    }

    std::atomic<int> runs{0};
    std::atomic<DWORD> thread{0};
    std::atomic<uint64_t> atMs{0};

private:
    sim::Clock& clock_;
};

class ProductTimersTest : public test::ProductTest {
protected:
    ProductTimersTest() { EXPECT_TRUE(makeProduct().start()); }

    std::shared_ptr<ProbeJob> probe() { return std::make_shared<ProbeJob>(clock()); }

    bool start(UINT id, UINT intervalMs, bool repeat, const std::shared_ptr<ProbeJob>& job, VMK::TimerToken& token)
    {
        std::shared_ptr<VMK::IVMKJob> shared = job;
        return product->startTimer(id, intervalMs, repeat, &shared, &token);
    }
};

TEST_F(ProductTimersTest, OneShotRunsOnceOnTheWindowThreadAfterItsInterval)
{
    auto job = probe();
    VMK::TimerToken token;
    const uint64_t startedMs = clock().nowMs();
    ASSERT_TRUE(start(0, 1000, false, job, token));
    EXPECT_EQ(token.getId(), 0x8001u);
    EXPECT_EQ(token.isRunning(), 1);

    ASSERT_TRUE(test::waitUntil([&] { return job->runs.load() == 1; }));
    EXPECT_EQ(job->thread.load(), pumping.threadId());
    EXPECT_GE(job->atMs.load() - startedMs, 1000u);
    EXPECT_EQ(token.isRunning(), 0);
    Sleep(3000);
    EXPECT_EQ(job->runs.load(), 1);
}

TEST_F(ProductTimersTest, RepeatingTimerRunsUntilStopped)
{
    auto job = probe();
    VMK::TimerToken token;
    const uint64_t startedMs = clock().nowMs();
    ASSERT_TRUE(start(0, 200, true, job, token));
    ASSERT_TRUE(test::waitUntil([&] { return job->runs.load() >= 3; }));
    EXPECT_GE(job->atMs.load() - startedMs, 600u);
    token.stop();
    EXPECT_EQ(token.isRunning(), 0);
    const int runs = job->runs.load();
    Sleep(1000);
    EXPECT_LE(job->runs.load(), runs + 1); // a WM_TIMER already made may still arrive

    // Restarting with a new interval sets it again.
    token.restart(300);
    EXPECT_EQ(token.isRunning(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return job->runs.load() >= runs + 3; }));
}

TEST_F(ProductTimersTest, DrawnIdsWrapAndReuseTheIdsOfEndedTimers)
{
    auto job = probe();
    VMK::TimerToken oneShot;
    VMK::TimerToken repeating;
    ASSERT_TRUE(start(0, 100, false, job, oneShot));
    ASSERT_TRUE(start(0, 3600000, true, job, repeating));
    EXPECT_EQ(oneShot.getId(), 0x8001u);
    EXPECT_EQ(repeating.getId(), 0x8002u);
    ASSERT_TRUE(test::waitUntil([&] { return job->runs.load() == 1; }));

    // Every other id is drawn once and its timer stopped again.
    for (UINT expected = 0x8003; expected <= 0xEFFF; ++expected) {
        VMK::TimerToken passing;
        ASSERT_TRUE(start(0, 3600000, false, job, passing));
        ASSERT_EQ(passing.getId(), expected);
        passing.stop();
    }
    // The fired one-shot gave its id back; the running timer keeps its own.
    VMK::TimerToken again;
    ASSERT_TRUE(start(0, 3600000, false, job, again));
    EXPECT_EQ(again.getId(), 0x8001u);
    VMK::TimerToken next;
    ASSERT_TRUE(start(0, 3600000, false, job, next));
    EXPECT_EQ(next.getId(), 0x8003u);
    EXPECT_EQ(repeating.isRunning(), 1);
}

TEST_F(ProductTimersTest, ReplacedTimerNoLongerFiresAndItsStopLeavesTheNewOne)
{
    auto first = probe();
    auto second = probe();
    VMK::TimerToken stale;
    VMK::TimerToken fresh;
    ASSERT_TRUE(start(0x7000, 200, true, first, stale));
    ASSERT_TRUE(start(0x7000, 200, true, second, fresh));
    EXPECT_EQ(fresh.getId(), 0x7000u);
    EXPECT_EQ(stale.isRunning(), 0);

    stale.stop();
    stale.restart(0);
    EXPECT_EQ(stale.isRunning(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return second->runs.load() >= 3; }));
    EXPECT_EQ(first->runs.load(), 0);
    EXPECT_EQ(fresh.isRunning(), 1);
}

TEST_F(ProductTimersTest, EmptyTokenAndRefusedTimers)
{
    VMK::TimerToken empty;
    EXPECT_EQ(empty.isRunning(), -1);
    EXPECT_EQ(empty.getId(), 0u);
    empty.stop();
    empty.restart(10);

    std::shared_ptr<VMK::IVMKJob> none;
    EXPECT_FALSE(product->startTimer(0, 100, false, &none, &empty));
    EXPECT_FALSE(empty);

    // Without the hidden window there is nothing to set a timer on.
    test::FakeApp windowless(nullptr);
    VMK::Product orphan(&windowless, &test::ignoreWinEvent, VMK::ProductBuilders{});
    ASSERT_TRUE(orphan.start());
    std::shared_ptr<VMK::IVMKJob> job = probe();
    EXPECT_FALSE(orphan.startTimer(0, 100, false, &job, &empty));
    EXPECT_FALSE(empty);
    orphan.stop();
}

} // namespace
