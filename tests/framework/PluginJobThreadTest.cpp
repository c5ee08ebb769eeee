// A plug-in's job thread holder: a priority job its own thread posts runs at once without
// keeping other threads from posting meanwhile.
#include "support/CallJob.h"
#include "support/MachineTest.h"
#include "support/WaitUntil.h"

#include <Delegate.h>
#include <EmptyJob.h>
#include <IExecute.h>
#include <IVMKThread.h>
#include <PluginJobThread.h>

#include <windows.h>

#include <atomic>
#include <memory>

namespace {

using namespace VMK;

// Posts straight to the thread it is given, as the product does.
class ThreadDispatcher : public IExecute {
public:
    bool runOnUiThread(std::shared_ptr<IVMKJob>*, std::shared_ptr<WorkOperation>*, int) override { return false; }
    bool runOnWorker(std::shared_ptr<IVMKJob>*, std::shared_ptr<WorkOperation>*, int) override { return false; }
    bool runOnThread(IVMKThread* thread, std::shared_ptr<IVMKJob>* job, std::shared_ptr<WorkOperation>* token,
                     int mode) override
    {
        if (thread == nullptr || job == nullptr)
            return false;
        Delegate delegate(*job);
        thread->post(mode, &delegate, token);
        return true;
    }
    bool runDetached(std::shared_ptr<IVMKJob>*) override { return false; }
    bool startTimer(UINT, UINT, bool, std::shared_ptr<IVMKJob>*, TimerToken*) override { return false; }
    bool withPresenter(Object*, const std::function<void(IPresenter2*)>&) override { return false; }
};

class PluginJobThreadTest : public test::MachineTest {
protected:
    PluginJobThreadTest() : MachineTest(kFast) {}
};

// The inline job stands for one that fires an event while another thread, dispatching an event,
// posts to the plug-in: each waits for the other, so the other's post must not wait for the
// inline job to end.
TEST_F(PluginJobThreadTest, AnotherThreadPostsWhileTheThreadsOwnPriorityJobRunsAtOnce)
{
    ThreadDispatcher dispatcher;
    PluginJobThread jobs;
    ASSERT_TRUE(jobs.start());
    const HANDLE innerRunning = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE otherPosted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> innerSawOtherPost{false};
    std::atomic<bool> innerRanOnItsThread{false};
    std::atomic<bool> outerDone{false};

    auto inner = std::make_shared<test::CallJob>([&] {
        SetEvent(innerRunning);
        innerSawOtherPost = test::waitForObject(otherPosted);
    });
    auto outer = std::make_shared<test::CallJob>([&] {
        innerRanOnItsThread = jobs.post(&dispatcher, inner, nullptr, IVMKThread::kPostPriority);
        outerDone = true;
    });
    ASSERT_TRUE(jobs.post(&dispatcher, outer, nullptr, IVMKThread::kPostNormal));

    ASSERT_TRUE(test::waitForObject(innerRunning));
    EXPECT_TRUE(jobs.post(&dispatcher, std::make_shared<EmptyJob>(0), nullptr, IVMKThread::kPostNormal));
    SetEvent(otherPosted);
    ASSERT_TRUE(test::waitUntil([&] { return outerDone.load(); }));
    EXPECT_TRUE(innerRanOnItsThread);
    EXPECT_TRUE(innerSawOtherPost);

    jobs.stop(-1);
    CloseHandle(innerRunning);
    CloseHandle(otherPosted);
}

} // namespace
