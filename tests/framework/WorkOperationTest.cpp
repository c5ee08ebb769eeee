// Tokens: what a wait reports and when it returns, cancelling a running job, and tokens that
// outlive their thread.
#include "JobProbes.h"
#include "support/MachineTest.h"

#include <DelayJob.h>
#include <VMKThread.h>
#include <WorkOperation.h>

#include <windows.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace VMK;
using test::GateJob;
using test::post;

class WorkOperationTest : public test::MachineTest {
protected:
    // Stepped: machine time moves only while every thread waits, so neither a bound on a wait nor
    // a wait for a job's end measures how soon a busy host runs the threads.
    WorkOperationTest() : MachineTest(kFast), thread(VMKThread::create()) { clock().setStepped(true); }
    ~WorkOperationTest() override
    {
        if (thread)
            thread->stop(-1);
        delete thread;
    }

    std::shared_ptr<GateJob> occupy()
    {
        auto gate = std::make_shared<GateJob>();
        gateToken = post(*thread, 0, gate);
        EXPECT_TRUE(gate->waitEntered());
        return gate;
    }

    VMKThread* thread;
    std::shared_ptr<WorkOperation> gateToken; // the operation of the last gate
};

TEST_F(WorkOperationTest, FiniteWaitEndsNoLaterThanAsked)
{
    auto gate = occupy();
    auto queued = post(*thread, 0, std::make_shared<EmptyJob>(0));
    struct Case {
        int timeout;
    };
    for (const Case c : {Case{0}, Case{2000}, Case{9000}}) {
        const uint64_t before = clock().nowMs();
        const WorkResult result = queued->wait(c.timeout);
        const uint64_t took = clock().nowMs() - before;
        EXPECT_EQ(result.status(), WorkResult::kStatusTimedOut) << c.timeout;
        EXPECT_GE(took, static_cast<uint64_t>(c.timeout));
        // Well before the 15 s after which a busy thread's waiter used to give up.
        EXPECT_LT(took, static_cast<uint64_t>(c.timeout) + 5000) << c.timeout;
    }
    gate->open();
    EXPECT_EQ(queued->wait(60000).status(), WorkResult::kStatusDone);
}

TEST_F(WorkOperationTest, WaitReportsTheFinalStateOfEveryJobOfABusyThread)
{
    // Many short jobs finish and start back to back while several waiters watch them; none may
    // miss the end of its job and report a time-out.
    std::vector<std::shared_ptr<WorkOperation>> tokens;
    for (int i = 0; i < 300; ++i)
        tokens.push_back(post(*thread, 0, std::make_shared<DelayJob>(0, i % 3)));
    std::vector<int> timedOut(4, 0);
    std::vector<HANDLE> finished;
    std::vector<std::thread> waiters;
    for (size_t w = 0; w < timedOut.size(); ++w) {
        finished.push_back(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        waiters.emplace_back([&, w] {
            for (size_t i = w; i < tokens.size(); i += 1 + w) {
                if (tokens[i]->wait(60000).status() != WorkResult::kStatusDone)
                    ++timedOut[w];
            }
            SetEvent(finished[w]);
        });
    }
    // Waited for in the machine, not by a join that stepped time cannot tell from a hung thread.
    EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(finished.size()), finished.data(), TRUE, INFINITE),
              WAIT_OBJECT_0);
    for (size_t w = 0; w < waiters.size(); ++w) {
        waiters[w].join();
        CloseHandle(finished[w]);
    }
    EXPECT_EQ(timedOut, std::vector<int>(4, 0));
}

TEST_F(WorkOperationTest, CancelDuringTheRunKeepsTheJobsResult)
{
    auto gate = occupy();
    auto running = gateToken;
    running->cancel();
    EXPECT_EQ(running->getState(), IWorkToken::kStateCancelled);
    // Still running at the time-out: reported as cancelled, not as timed out.
    EXPECT_EQ(running->wait(1000).status(), WorkResult::kStatusCancelled);
    gate->open();
    EXPECT_EQ(running->wait(-1).status(), WorkResult::kStatusDone);
    EXPECT_EQ(running->getState(), IWorkToken::kStateCancelled);
    EXPECT_EQ(running->getProgress(), 100);
}

TEST_F(WorkOperationTest, TokensOutliveTheirThread)
{
    auto watched = std::make_unique<test::StopWatchedThread>();
    ASSERT_TRUE(watched->start());
    auto done = post(*watched, 0, std::make_shared<EmptyJob>(0));
    ASSERT_EQ(done->wait(-1).status(), WorkResult::kStatusDone);
    auto gate = std::make_shared<GateJob>();
    post(*watched, 0, gate);
    ASSERT_TRUE(gate->waitEntered());
    auto dropped = post(*watched, 0, std::make_shared<EmptyJob>(0));
    std::thread opener([&] {
        // Once the stop's request is queued, however late a loaded host runs the stop.
        WaitForSingleObject(watched->stopQueued(), INFINITE);
        gate->open();
    });
    watched->stop(-1);
    opener.join();
    watched.reset();

    EXPECT_EQ(done->wait(-1).status(), WorkResult::kStatusDone);
    EXPECT_EQ(dropped->wait(-1).status(), WorkResult::kStatusNotSet);
    EXPECT_EQ(dropped->getState(), IWorkToken::kStateCancelled);
}

TEST_F(WorkOperationTest, OperationWithoutIdOrOwnerAnswersAtOnce)
{
    auto loose = WorkOperation::create(0, Delegate(std::make_shared<DelayJob>(0, 600000)), thread, nullptr);
    const uint64_t before = clock().nowMs();
    EXPECT_EQ(loose->wait(-1).status(), WorkResult::kStatusNotSet);
    EXPECT_EQ(loose->getState(), IWorkToken::kStateQueued);
    VMKThread::OperationQueue queue;
    EXPECT_FALSE(thread->enqueue(loose, queue));
    auto ownerless = WorkOperation::create(3, Delegate(), nullptr, nullptr);
    EXPECT_EQ(ownerless->wait(-1).status(), WorkResult::kStatusNotSet);
    EXPECT_LT(clock().nowMs() - before, 5000u);

    ownerless->setProgress(40);
    EXPECT_EQ(ownerless->getProgress(), 40);
}

} // namespace
