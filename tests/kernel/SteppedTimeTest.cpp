// Stepped machine time: it stands still while any thread of the machine runs, however long the
// host takes, and jumps to the earliest deadline once every thread waits.
#include "support/MachineTest.h"

#include "kernel/Threads.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

class SteppedTimeTest : public test::MachineTest {
protected:
    SteppedTimeTest() { clock().setStepped(true); }
    ~SteppedTimeTest() override { clock().setStepped(false); }

    // Starts `body` on a thread of the platform's own; its handle.
    template <class Body>
    HANDLE startThread(Body& body)
    {
        return CreateThread(
            nullptr, 0,
            [](LPVOID parameter) -> DWORD {
                (*static_cast<Body*>(parameter))();
                return 0;
            },
            &body, 0, nullptr);
    }
};

TEST_F(SteppedTimeTest, AWaitTakesExactlyItsMachineTimeAndAStallNone)
{
    const uint64_t start = clock().nowMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the host stalls this thread
    EXPECT_EQ(clock().nowMs(), start);
    Sleep(5000);
    EXPECT_EQ(clock().nowMs(), start + 5000);

    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 1500), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(clock().nowMs(), start + 6500);
    CloseHandle(event);
}

TEST_F(SteppedTimeTest, ATimeOutDoesNotRunOutWhileAnotherThreadStillWorks)
{
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto slowWorker = [event] {
        // Longer in host time than the wait below is in machine time.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        SetEvent(event);
    };
    const uint64_t start = clock().nowMs();
    HANDLE worker = startThread(slowWorker);
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 100), WAIT_OBJECT_0);
    EXPECT_EQ(clock().nowMs(), start);
    EXPECT_EQ(WaitForSingleObject(worker, 1000), WAIT_OBJECT_0);
    CloseHandle(worker);
    CloseHandle(event);
}

TEST_F(SteppedTimeTest, ASignalWakesItsWaiterAtTheTimeItWasGiven)
{
    HANDLE signal = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::atomic<uint64_t> wokenAt{0};
    auto waiter = [&] {
        WaitForSingleObject(signal, INFINITE);
        wokenAt = clock().nowMs();
        Sleep(250);
    };
    const uint64_t start = clock().nowMs();
    HANDLE thread = startThread(waiter);
    ASSERT_NE(thread, nullptr);
    Sleep(100);
    SetEvent(signal);
    // This thread waits at once: time must not pass the waiter by before it has run.
    Sleep(1000);
    EXPECT_EQ(wokenAt.load(), start + 100);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0); // it slept its 250 ms meanwhile
    CloseHandle(thread);
    CloseHandle(signal);
}

// A thread the platform did not start, whose first call of the machine starts another: time
// must not run on by the new thread's wait while the starter still works.
TEST_F(SteppedTimeTest, AThreadThatStartsAnotherHoldsTimeBeforeItsFirstWait)
{
    const uint64_t start = clock().nowMs();
    uint64_t seenWhileWorking = 0;
    uint64_t sleeperEnded = 0;
    const HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread starter([&] {
        auto sleeper = [] { Sleep(1000); };
        const HANDLE thread = startThread(sleeper);
        if (thread == nullptr) {
            SetEvent(done);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the starter still works
        seenWhileWorking = clock().nowMs();
        WaitForSingleObject(thread, INFINITE);
        sleeperEnded = clock().nowMs();
        CloseHandle(thread);
        SetEvent(done);
    });
    // Waited for in the machine, so that this thread's wait lets time move on.
    WaitForSingleObject(done, INFINITE);
    starter.join();
    CloseHandle(done);
    EXPECT_EQ(seenWhileWorking, start);
    EXPECT_EQ(sleeperEnded, start + 1000);
}

// When nothing happens for a while although a thread does not wait, time moves on only if that
// thread is blocked outside the machine's waits: one the host runs slowly (a sanitizer build on
// a loaded machine) must still hold it, or a time-out would run out under a thread that works.
class SteppedPatienceTest : public SteppedTimeTest {
protected:
    static constexpr std::chrono::milliseconds kPatience{100};
    SteppedPatienceTest() { clock().setSteppedPatience(kPatience); }
};

// A worker busy for longer than the patience holds time until it is done, whether it only
// computes or looks into the machine on each turn (queued for the kernel's lock there, it reads
// to the host as sleeping): the Sleep(50) beside it ends after the worker.
TEST_F(SteppedPatienceTest, ABusyThreadHoldsTimeUntilItIsDone)
{
    const HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    for (const bool looksIn : {false, true}) {
        SCOPED_TRACE(looksIn ? "looking into the machine on each turn" : "computing only");
        const uint64_t start = clock().nowMs();
        std::atomic<uint64_t> seenAtItsEnd{0};
        auto busy = [&] {
            const auto until = std::chrono::steady_clock::now() + 8 * kPatience;
            while (std::chrono::steady_clock::now() < until) {
                if (looksIn)
                    WaitForSingleObject(never, 0);
            }
            seenAtItsEnd = clock().nowMs();
        };
        HANDLE thread = startThread(busy);
        ASSERT_NE(thread, nullptr);
        Sleep(50);
        EXPECT_EQ(seenAtItsEnd.load(), start) << "the worker ended, at the time the sleep began";
        EXPECT_EQ(clock().nowMs(), start + 50);
        EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
    CloseHandle(never);
}

// A thread the host has yet to start holds time however long the host takes, though the host
// shows nothing of it running: the Sleep(50) beside it ends after it ran.
TEST_F(SteppedPatienceTest, AThreadNotYetStartedHoldsTimeUntilItRuns)
{
    const uint64_t start = clock().nowMs();
    std::atomic<uint64_t> ranAt{0};
    auto runs = [&] { ranAt = clock().nowMs(); };
    win32::kernel::holdThreadStarts(true);
    std::thread slowHost([] {
        std::this_thread::sleep_for(5 * kPatience);
        win32::kernel::holdThreadStarts(false);
    });
    HANDLE thread = startThread(runs);
    Sleep(50);
    slowHost.join();
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(ranAt.load(), start);
    EXPECT_EQ(clock().nowMs(), start + 50);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
}

TEST_F(SteppedPatienceTest, AThreadBlockedOnAHostLockHoldsTimeOnlyForThePatience)
{
    std::mutex hostLock;
    std::unique_lock held(hostLock);
    auto blocked = [&] { std::lock_guard taken(hostLock); };
    HANDLE thread = startThread(blocked);
    ASSERT_NE(thread, nullptr);
    const uint64_t start = clock().nowMs();
    Sleep(50);
    EXPECT_EQ(clock().nowMs(), start + 50);
    held.unlock();
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
}

// A thread that polls (Sleep(0), SwitchToThread) for what another thread does after a wait:
// once every other thread waits and the poll finds nothing changed, time moves on to that
// wait's deadline, and no further.
TEST_F(SteppedTimeTest, AWaitThatAPollerDependsOnEndsAtItsMachineDeadline)
{
    const std::pair<const char*, void (*)()> polls[] = {{"Sleep(0)", [] { Sleep(0); }},
                                                        {"SwitchToThread", [] { SwitchToThread(); }}};
    for (const auto& [name, poll] : polls) {
        SCOPED_TRACE(name);
        const uint64_t start = clock().nowMs();
        std::atomic<uint64_t> sleptUntil{0};
        auto sleeper = [&] {
            Sleep(1000);
            sleptUntil = clock().nowMs();
        };
        HANDLE thread = startThread(sleeper);
        ASSERT_NE(thread, nullptr);
        // Bounds a hang only: the poll ends as soon as time has moved on.
        const auto hung = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (sleptUntil == 0 && std::chrono::steady_clock::now() < hung)
            poll();
        EXPECT_EQ(sleptUntil.load(), start + 1000);
        EXPECT_EQ(clock().nowMs(), start + 1000);
        EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
}

// Two threads that poll at once, each for what the other threads do: neither waits, yet both
// poll for nothing new, so time moves on to the sleeper's deadline as with one poller.
TEST_F(SteppedTimeTest, TwoPollersBesideASleepLetItEndAtItsMachineDeadline)
{
    const uint64_t start = clock().nowMs();
    std::atomic<uint64_t> sleptUntil{0};
    std::atomic<int> gaveUp{0};
    auto sleeper = [&] {
        Sleep(1000);
        sleptUntil = clock().nowMs();
    };
    const auto pollerOf = [&](void (*poll)()) {
        return [&, poll] {
            // Bounds a hang only: the poll ends as soon as time has moved on.
            const auto hung = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (sleptUntil == 0) {
                if (std::chrono::steady_clock::now() >= hung) {
                    ++gaveUp;
                    return;
                }
                poll();
            }
        };
    };
    auto sleeps = pollerOf([] { Sleep(0); });
    auto switches = pollerOf([] { SwitchToThread(); });
    const HANDLE threads[] = {startThread(sleeper), startThread(sleeps), startThread(switches)};
    for (HANDLE thread : threads)
        ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(3, threads, TRUE, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(gaveUp.load(), 0) << "machine time stood still under the two pollers";
    EXPECT_EQ(sleptUntil.load(), start + 1000);
    for (HANDLE thread : threads)
        CloseHandle(thread);
}

// A yield is a poll only when it finds nothing changed since the thread's last one: a yield
// right after a wait of the thread's own, or between steps of its own work that change the
// machine, leaves time where it is while every other thread waits.
TEST_F(SteppedTimeTest, AYieldAfterAWaitOrBetweenStepsOfWorkIsNoPoll)
{
    const uint64_t start = clock().nowMs();
    std::atomic<uint64_t> sleptUntil{0};
    auto sleeper = [&] {
        Sleep(1000);
        sleptUntil = clock().nowMs();
    };
    const HANDLE thread = startThread(sleeper);
    ASSERT_NE(thread, nullptr);
    // Time reaches this wait's end only once the sleeper waits too.
    Sleep(10);
    SwitchToThread();
    EXPECT_EQ(clock().nowMs(), start + 10) << "after a wait of its own";
    const HANDLE step = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    for (int i = 0; i < 4; ++i) {
        SetEvent(step); // a step that wakes whoever waits for it
        if (i % 2 == 0)
            SwitchToThread();
        else
            Sleep(0);
        EXPECT_EQ(clock().nowMs(), start + 10) << "after step " << i;
    }
    EXPECT_EQ(sleptUntil.load(), 0u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(sleptUntil.load(), start + 1000);
    CloseHandle(step);
    CloseHandle(thread);
}

TEST_F(SteppedTimeTest, TimeRunsOnFromWhereItStoodOnceSteppingEnds)
{
    Sleep(2000);
    const uint64_t stood = clock().nowMs();
    clock().setStepped(false);
    EXPECT_GE(clock().nowMs(), stood);
    Sleep(20);
    EXPECT_GT(clock().nowMs(), stood);
}

// What a program started on a machine description gets: stepped time from its first moment.
TEST(SteppedMachineTest, AMachineDescriptionCanStartTheClockStepped)
{
    test::ScopedMachine machine(1.0, R"(<machine name="stepped"><clock stepped="true" uptime-ms="1000"/></machine>)");
    ASSERT_TRUE(machine.clock().stepped());
    // This thread counts for stepped time from its first wait; until then a wait of one of the
    // machine's own threads may move time on, so the start is read after it.
    Sleep(1);
    const uint64_t start = machine.clock().nowMs();
    EXPECT_GE(start, 1001u);
    EXPECT_LT(start, 2000u) << "the clock starts at the description's uptime";
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the host stalls this thread
    EXPECT_EQ(machine.clock().nowMs(), start);
    Sleep(5000);
    EXPECT_EQ(machine.clock().nowMs(), start + 5000);
}

} // namespace
