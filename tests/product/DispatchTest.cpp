// The product's job dispatcher: every answer says whether the job was handed over, and each
// job runs on the thread it was sent to.
#include "ProductFixture.h"

#include <UiServices.h>
#include <VMKJobBase.h>

#include <atomic>

namespace {

// Remembers the thread it ran on.
class WhereJob : public VMK::VMKJobBase {
public:
    // run() writes the id of the thread it runs on. The atomic lets the test thread read it while
    // a job thread writes it.
    WhereJob() : VMKJobBase(0) {}
    VMK::WorkResult run(VMK::WorkOperation*) override
    {
        thread = GetCurrentThreadId();
        // A done result holding true, so token->wait() reports kStatusDone.
        return VMK::WorkResult::of<bool>(true);
    }
    std::atomic<DWORD> thread{0};
};

// A presenter that takes jobs or refuses them.
class FakePresenter : public VMK::Object, public VMK::IPresenter2 {
public:
    explicit FakePresenter(bool accepts) : accepts(accepts) {}
    // Counts each call and answers with accepts. It never runs the job.
    bool postJob(std::shared_ptr<VMK::IVMKJob>*, std::shared_ptr<VMK::WorkOperation>*) override
    {
        ++posted;
        return accepts;
    }
    bool accepts;
    int posted = 0;
};

class DispatchTest : public test::ProductTest {
protected:
    // Stepped: a wait for a job's end runs out only once every thread waits, never because a busy
    // host was slow to run the job.
    DispatchTest()
    {
        clock().setStepped(true);
        // An empty product, started in the constructor so every test begins with a running
        // product.
        EXPECT_TRUE(makeProduct().start());
    }

    std::shared_ptr<WhereJob> where = std::make_shared<WhereJob>();
    // The same object as where, seen through the job interface that the dispatch calls take.
    std::shared_ptr<VMK::IVMKJob> job = where;
};

TEST_F(DispatchTest, UserInterfaceJobsRunOnTheWindowThreadOrGoToThePresenter)
{
    std::shared_ptr<VMK::WorkOperation> token;
    ASSERT_TRUE(product->runOnUiThread(&job, &token, VMK::IVMKThread::kPostNormal));
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(token->wait(10000).status(), VMK::WorkResult::kStatusDone);
    // With no presenter set, the job runs on the pumping window's thread.
    EXPECT_EQ(where->thread.load(), pumping.threadId());

    FakePresenter refusing(false);
    product->setPresenter(&refusing);
    // With a presenter set, runOnUiThread answers whatever that presenter's postJob returns.
    EXPECT_FALSE(product->runOnUiThread(&job, nullptr, VMK::IVMKThread::kPostNormal));
    FakePresenter accepting(true);
    product->setPresenter(&accepting);
    EXPECT_TRUE(product->runOnUiThread(&job, nullptr, VMK::IVMKThread::kPostNormal));
    EXPECT_EQ(accepting.posted, 1);

    int calls = 0;
    EXPECT_TRUE(product->withPresenter(&accepting, [&](VMK::IPresenter2* presenter) {
        EXPECT_EQ(presenter, &accepting);
        ++calls;
    }));
    // withPresenter calls the function only for the presenter that is currently set.
    EXPECT_FALSE(product->withPresenter(&refusing, [&](VMK::IPresenter2*) { ++calls; }));
    EXPECT_EQ(calls, 1);

    product->clearPresenter();
    EXPECT_FALSE(product->withPresenter(&accepting, [&](VMK::IPresenter2*) { ++calls; }));
    // After clearPresenter, jobs go back to the window thread, so posted stays at 1.
    EXPECT_TRUE(product->runOnUiThread(&job, nullptr, VMK::IVMKThread::kPostNormal));
    EXPECT_EQ(accepting.posted, 1);
}

TEST_F(DispatchTest, WorkerThreadsAndDetachedJobsAnswerWhatHappened)
{
    std::shared_ptr<VMK::WorkOperation> token;
    // A null thread means the product's worker, which is neither the test thread nor the window
    // thread.
    ASSERT_TRUE(product->runOnThread(nullptr, &job, &token, VMK::IVMKThread::kPostNormal));
    token->wait(10000);
    const DWORD workerThread = where->thread.load();
    EXPECT_NE(workerThread, GetCurrentThreadId());
    EXPECT_NE(workerThread, pumping.threadId());

    VMK::VMKThread* own = VMK::VMKThread::create();
    ASSERT_NE(own, nullptr);
    token.reset();
    ASSERT_TRUE(product->runOnThread(own, &job, &token, VMK::IVMKThread::kPostNormal));
    token->wait(10000);
    EXPECT_NE(where->thread.load(), workerThread);
    own->stop(2000);
    token.reset();
    // Once the thread has stopped, posting is refused and the token stays empty.
    EXPECT_FALSE(product->runOnThread(own, &job, &token, VMK::IVMKThread::kPostNormal));
    EXPECT_EQ(token, nullptr);
    delete own;

    where->thread = 0;
    ASSERT_TRUE(product->runDetached(&job));
    ASSERT_TRUE(test::waitUntil([&] { return where->thread.load() != 0; }));
    EXPECT_NE(where->thread.load(), GetCurrentThreadId());
    EXPECT_NE(where->thread.load(), workerThread);

    std::shared_ptr<VMK::IVMKJob> none;
    // An empty job is refused by both calls.
    EXPECT_FALSE(product->runOnWorker(&none, nullptr, VMK::IVMKThread::kPostNormal));
    EXPECT_FALSE(product->runDetached(&none));
}

} // namespace
