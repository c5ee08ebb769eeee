// The worker thread: order of the lanes, post modes, coalescing as the thread takes work, ids,
// invoke, and stopping with work still queued or a job that hangs.
#include "JobProbes.h"
#include "support/MachineTest.h"
#include "support/MachineThread.h"

#include <DelayJob.h>
#include <MemberFuncJob_T1.h>
#include <VMKThread.h>

#include <windows.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <new>

namespace {

using namespace VMK;
using test::GateJob;
using test::JobLog;
using test::NamedJob;
using test::post;
using test::PostFromInside;
using test::StopWatchedThread;
using Strings = std::vector<std::string>;

class VMKThreadTest : public test::MachineTest {
protected:
    // Stepped: machine time moves only while every thread waits, so neither a bound on a stop nor
    // a wait for a job's end measures how soon a busy host runs the threads.
    VMKThreadTest() : MachineTest(kFast), thread(VMKThread::create()) { clock().setStepped(true); }
    ~VMKThreadTest() override
    {
        thread->stop(-1);
        delete thread;
    }

    // Keeps the thread busy with a gate job; the test queues behind it and then opens it.
    std::shared_ptr<GateJob> occupy(int key = 0)
    {
        auto gate = std::make_shared<GateJob>(key);
        post(*thread, 0, gate);
        EXPECT_TRUE(gate->waitEntered());
        return gate;
    }
    std::shared_ptr<WorkOperation> postNamed(int mode, int key, const std::string& name)
    {
        return post(*thread, mode, std::make_shared<NamedJob>(key, name, log));
    }
    // Runs an empty job through the normal lane and waits for it: everything queued before has run.
    void drain()
    {
        auto last = post(*thread, 0, std::make_shared<EmptyJob>(0));
        ASSERT_TRUE(last);
        EXPECT_EQ(last->wait(-1).status(), WorkResult::kStatusDone);
    }

    static void waitUntilTaken(const std::shared_ptr<WorkOperation>& token)
    {
        while (token->getState() == IWorkToken::kStateQueued)
            Sleep(10);
    }

    VMKThread* thread;
    JobLog log;
};

TEST_F(VMKThreadTest, PriorityLaneRunsBeforeTheNormalOne)
{
    auto gate = occupy();
    postNamed(0, 0, "normal-1");
    postNamed(1, 0, "priority-mode1");
    postNamed(0, 0, "normal-2");
    postNamed(2, 0, "priority-mode2");
    gate->open();
    drain();
    EXPECT_EQ(log.entries(), (Strings{"priority-mode1", "priority-mode2", "normal-1", "normal-2"}));
}

TEST_F(VMKThreadTest, CoalescingOfNeighboursInOneQueue)
{
    struct Queued {
        int mode;
        int key;
    };
    struct Case {
        const char* name;
        std::vector<Queued> jobs; // queued behind a busy job, named j0, j1, ...
        Strings ran;
    };
    const Case cases[] = {
        {"same shared key", {{0, 1500}, {0, 1500}}, {"j1"}},
        {"different shared keys", {{0, 1500}, {0, 1501}}, {"j0", "j1"}},
        {"private keys", {{0, 7}, {0, 7}}, {"j0", "j1"}},
        {"negative keys", {{0, -3}, {0, -3}}, {"j1"}},
        {"key 1 before any job", {{0, 1}, {0, 7}}, {"j1"}},
        {"a run of three", {{0, 1500}, {0, 1500}, {0, 1500}}, {"j2"}},
        {"only neighbours", {{0, 1500}, {0, 7}, {0, 1500}}, {"j0", "j1", "j2"}},
        {"only within one queue", {{0, 1500}, {2, 1500}}, {"j1", "j0"}},
        {"priority queue too", {{2, 1500}, {1, 1500}}, {"j1"}},
    };
    for (const Case& c : cases) {
        JobLog caseLog;
        std::vector<std::shared_ptr<WorkOperation>> tokens;
        auto gate = occupy();
        for (size_t i = 0; i < c.jobs.size(); ++i)
            tokens.push_back(post(*thread, c.jobs[i].mode,
                                  std::make_shared<NamedJob>(c.jobs[i].key, "j" + std::to_string(i), caseLog)));
        gate->open();
        drain();
        EXPECT_EQ(caseLog.entries(), c.ran) << c.name;
        for (size_t i = 0; i < tokens.size(); ++i) {
            const bool ran = std::find(c.ran.begin(), c.ran.end(), "j" + std::to_string(i)) != c.ran.end();
            EXPECT_EQ(tokens[i]->getState(), ran ? IWorkToken::kStateDone : IWorkToken::kStateCancelled)
                << c.name << " j" << i;
        }
    }
}

TEST_F(VMKThreadTest, CoalescingHappensOnlyWhenTheThreadTakesWork)
{
    // The first job is already running when its replacement is queued: both run.
    auto gate = occupy(1500);
    auto second = postNamed(0, 1500, "second");
    gate->open();
    drain();
    EXPECT_EQ(log.entries(), Strings{"second"});
    EXPECT_EQ(second->getState(), IWorkToken::kStateDone);
}

TEST_F(VMKThreadTest, ModeOneRunsInlineOnlyOnTheJobThread)
{
    struct Case {
        int mode;
        int stateAfterPost;
        Strings order;
    };
    const Case cases[] = {
        {1, IWorkToken::kStateDone, {"inner", "outer-end"}},
        {2, IWorkToken::kStateQueued, {"outer-end", "inner"}},
        {0, IWorkToken::kStateQueued, {"outer-end", "inner"}},
    };
    for (const Case& c : cases) {
        JobLog caseLog;
        auto outer = std::make_shared<PostFromInside>(*thread, c.mode, caseLog);
        auto token = post(*thread, 0, outer);
        ASSERT_EQ(token->wait(-1).status(), WorkResult::kStatusDone);
        drain();
        EXPECT_EQ(outer->stateAfterPost, c.stateAfterPost) << "mode " << c.mode;
        EXPECT_EQ(caseLog.entries(), c.order) << "mode " << c.mode;
        EXPECT_EQ(outer->token->getState(), IWorkToken::kStateDone);
        EXPECT_NE(outer->inner->ranOn, GetCurrentThreadId());
        if (c.mode != 1)
            EXPECT_EQ(outer->waited.status(), WorkResult::kStatusNotSet) << "mode " << c.mode;
    }

    // From another thread mode 1 queues.
    auto gate = occupy();
    auto queued = postNamed(1, 0, "elsewhere");
    EXPECT_EQ(queued->getState(), IWorkToken::kStateQueued);
    gate->open();
    EXPECT_EQ(queued->wait(-1).parse<std::string>(), "elsewhere");
}

TEST_F(VMKThreadTest, IdsRunFromOneTo65537AndWrap)
{
    const int first = post(*thread, 0, std::make_shared<EmptyJob>(0))->getId();
    EXPECT_EQ(first, 1);
    int last = first;
    std::vector<int> seen;
    for (int i = 0; i < 65537; ++i) {
        last = post(*thread, 0, std::make_shared<EmptyJob>(0))->getId();
        if (last >= 65536 || last <= 2)
            seen.push_back(last);
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 65536, 65537, 1}));
    drain();
}

TEST_F(VMKThreadTest, CancelBeforeStartRunsTheCancelHook)
{
    auto gate = occupy();
    auto cancelled = postNamed(0, 0, "victim");
    cancelled->cancel();
    EXPECT_EQ(cancelled->getState(), IWorkToken::kStateCancelled);
    // The waiter does not wait for the thread to reach the cancelled job.
    const WorkResult early = cancelled->wait(-1);
    EXPECT_EQ(early.status(), WorkResult::kStatusNotSet);
    EXPECT_FALSE(early.payload());
    gate->open();
    drain();
    EXPECT_EQ(log.entries(), Strings{"cancel:victim"});
    EXPECT_EQ(cancelled->getState(), IWorkToken::kStateCancelled);

    // A finished job stays finished.
    auto done = postNamed(0, 0, "done");
    done->wait(-1);
    done->cancel();
    EXPECT_EQ(done->getState(), IWorkToken::kStateDone);
    EXPECT_EQ(done->getProgress(), 100);
}

TEST_F(VMKThreadTest, ClearQueuesCancelsWhatIsQueued)
{
    auto gate = occupy();
    auto a = postNamed(0, 0, "a");
    auto b = postNamed(2, 0, "b");
    thread->clearQueues();
    gate->open();
    drain();
    EXPECT_EQ(log.entries(), Strings{});
    EXPECT_EQ(a->getState(), IWorkToken::kStateCancelled);
    EXPECT_EQ(b->getState(), IWorkToken::kStateCancelled);
}

TEST_F(VMKThreadTest, InvokeRunsSynchronouslyAndFailsOnAStoppedThread)
{
    auto job = std::make_shared<NamedJob>(0, "invoked", log);
    Delegate delegate(job);
    EXPECT_EQ(thread->invoke(&delegate).parse<std::string>(), "invoked");
    EXPECT_NE(job->ranOn, GetCurrentThreadId());

    thread->stop(-1);
    EXPECT_FALSE(thread->isRunning());
    EXPECT_THROW(thread->invoke(&delegate), std::bad_exception);
    EXPECT_FALSE(postNamed(0, 0, "late"));

    VMKThread neverStarted;
    EXPECT_THROW(neverStarted.invoke(&delegate), std::bad_exception);
    EXPECT_FALSE(post(neverStarted, 0, std::make_shared<EmptyJob>(0)));
}

TEST_F(VMKThreadTest, StopCancelsQueuedJobsAndWakesTheirWaiters)
{
    StopWatchedThread watched;
    ASSERT_TRUE(watched.start());
    auto gate = std::make_shared<GateJob>();
    auto running = post(watched, 0, gate);
    ASSERT_TRUE(gate->waitEntered());
    auto earlier = post(watched, 2, std::make_shared<NamedJob>(0, "priority-before-stop", log));
    auto normal = post(watched, 0, std::make_shared<NamedJob>(0, "normal", log));
    WorkResult seenByWaiter(WorkResult::kStatusTimedOut);
    // Threads of the machine, counted from their creation: the waiter's time-out cannot pass
    // while the stopper has yet to start.
    test::MachineThread waiter([&] { seenByWaiter = normal->wait(600000); });
    test::MachineThread stopper([&] { watched.stop(-1); });
    ASSERT_TRUE(waiter.started() && stopper.started());
    // The running job ends only once the stop's request is queued.
    EXPECT_EQ(WaitForSingleObject(watched.stopQueued(), INFINITE), WAIT_OBJECT_0);
    gate->open();
    ASSERT_TRUE(stopper.join());
    ASSERT_TRUE(waiter.join());

    EXPECT_EQ(running->getState(), IWorkToken::kStateDone);
    EXPECT_EQ(earlier->getState(), IWorkToken::kStateDone);
    EXPECT_EQ(normal->getState(), IWorkToken::kStateCancelled);
    EXPECT_EQ(seenByWaiter.status(), WorkResult::kStatusNotSet);
    EXPECT_EQ(log.entries(), Strings{"priority-before-stop"});
}

TEST_F(VMKThreadTest, StopFromAJobOnTheThreadIsIgnored)
{
    Delegate stopper(std::make_shared<MemberFuncJob_T1<VMKThread, int>>(0, &VMKThread::stop, thread, -1));
    EXPECT_TRUE(thread->invoke(&stopper).parse<bool>());
    EXPECT_TRUE(thread->isRunning());
    EXPECT_TRUE(postNamed(0, 0, "still-accepted"));
}

TEST_F(VMKThreadTest, StopWithZeroTerminatesAtOnce)
{
    auto hanging = post(*thread, 0, std::make_shared<DelayJob>(0, 600000));
    auto queued = postNamed(0, 0, "never");
    waitUntilTaken(hanging);
    const uint64_t before = clock().nowMs();
    thread->stop(0);
    EXPECT_LT(clock().nowMs() - before, 5000u);
    EXPECT_FALSE(thread->isRunning());
    EXPECT_EQ(hanging->wait(-1).status(), WorkResult::kStatusNotSet);
    EXPECT_EQ(hanging->getState(), IWorkToken::kStateCancelled);
    EXPECT_EQ(queued->getState(), IWorkToken::kStateCancelled);
}

TEST_F(VMKThreadTest, StopGivesUpOnlyAfterFifteenSecondsWithoutACompletion)
{
    // Jobs that complete every 10 s keep the stop waiting; a job that hangs after them is
    // terminated 15 s after the last completion, whatever time-out the stop was given.
    std::vector<std::shared_ptr<WorkOperation>> steady;
    for (int i = 0; i < 3; ++i)
        steady.push_back(post(*thread, 2, std::make_shared<DelayJob>(0, 10000)));
    auto hanging = post(*thread, 2, std::make_shared<DelayJob>(0, 600000));
    const uint64_t before = clock().nowMs();
    thread->stop(2000);
    const uint64_t took = clock().nowMs() - before;

    EXPECT_GE(took, 30000u + 15000u);
    EXPECT_LT(took, 30000u + 15000u + 5000u);
    for (const auto& token : steady)
        EXPECT_EQ(token->getState(), IWorkToken::kStateDone);
    EXPECT_EQ(hanging->getState(), IWorkToken::kStateCancelled);
    EXPECT_EQ(hanging->wait(-1).status(), WorkResult::kStatusNotSet);
    EXPECT_FALSE(thread->isRunning());
}

TEST_F(VMKThreadTest, TerminatedThreadLeavesNoLockHeld)
{
    // A hung job is terminated; the queue stays usable for everyone else.
    waitUntilTaken(post(*thread, 0, std::make_shared<DelayJob>(0, 600000)));
    auto queued = postNamed(0, 0, "queued");
    thread->stop(1);
    EXPECT_EQ(queued->getState(), IWorkToken::kStateCancelled);
    thread->clearQueues();
    EXPECT_FALSE(postNamed(0, 0, "refused"));
    ASSERT_TRUE(thread->start());
    EXPECT_EQ(postNamed(0, 0, "after-restart")->wait(-1).parse<std::string>(), "after-restart");
}

// A job that runs out of memory, as a picture's decode of a gigabyte can.
class ThrowingJob : public VMKJobBase {
public:
    ThrowingJob() : VMKJobBase(0) {}
    WorkResult run(WorkOperation*) override { throw std::bad_alloc(); }
};

// A job that threw ended the thread's routine: its later jobs never ran, and a stop waited for
// them without end.
TEST_F(VMKThreadTest, AJobThatThrowsEndsWithoutAResultAndTheThreadRunsOnAndStops)
{
    auto gate = occupy();
    auto normal = post(*thread, 0, std::make_shared<ThrowingJob>());
    postNamed(0, 0, "after-normal");
    auto priority = post(*thread, 2, std::make_shared<ThrowingJob>());
    postNamed(2, 0, "after-priority");
    gate->open();
    drain();
    EXPECT_EQ(log.entries(), (Strings{"after-priority", "after-normal"}));
    for (const auto& thrown : {normal, priority}) {
        EXPECT_EQ(thrown->getState(), IWorkToken::kStateDone);
        EXPECT_EQ(thrown->wait(-1).status(), WorkResult::kStatusNotSet);
        EXPECT_EQ(thrown->getResult().payload(), nullptr);
    }
    // Invoked from another thread, the caller gets an empty result back.
    Delegate invoked(std::make_shared<ThrowingJob>());
    EXPECT_EQ(thread->invoke(&invoked).payload(), nullptr);

    const uint64_t before = clock().nowMs();
    thread->stop(-1);
    EXPECT_LT(clock().nowMs() - before, 5000u);
    EXPECT_FALSE(thread->isRunning());
}

} // namespace
