// Job threads on windows: a WindowThread runs jobs on its window's own thread and gives the
// window its procedure back; a VmkUiThread drains its queues through a message-only window
// that is gone once the thread stopped.
#include "JobProbes.h"
#include "support/MachineTest.h"
#include "support/MachineThread.h"

#include <ActionJob_T.h>
#include <DelayJob.h>
#include <VMKThread.h>
#include <VmkUiThread.h>
#include <WindowThread.h>

#include <windows.h>
#include <objbase.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using namespace VMK;
using test::GateJob;
using test::JobLog;
using test::NamedJob;
using test::post;
using test::PostFromInside;
using Strings = std::vector<std::string>;

// A top-level window on a thread of its own that pumps messages until the window is destroyed,
// and counts the detach requests that reach its own procedure.
class PumpedWindow {
public:
    PumpedWindow()
    {
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        pump_ = std::thread([this, ready] {
            WNDCLASSEXW windowClass = {};
            windowClass.cbSize = sizeof(windowClass);
            windowClass.lpfnWndProc = ownProc;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = L"JobTestWindow";
            RegisterClassExW(&windowClass);
            window_ = CreateWindowExW(0, L"JobTestWindow", L"jobs", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
            threadId_ = GetCurrentThreadId();
            SetEvent(ready);
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0)
                DispatchMessageW(&message);
        });
        WaitForSingleObject(ready, INFINITE);
        CloseHandle(ready);
    }
    ~PumpedWindow()
    {
        PostMessageW(window_, WM_CLOSE, 0, 0);
        pump_.join();
    }

    HWND window() const { return window_; }
    DWORD threadId() const { return threadId_; }
    // Returns once the window's thread has handled everything posted to it before (a sent
    // message would overtake what is posted).
    void sync()
    {
        HANDLE handled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        PostMessageW(window_, kSyncMessage, 0, reinterpret_cast<LPARAM>(handled));
        EXPECT_EQ(WaitForSingleObject(handled, 60000), WAIT_OBJECT_0);
        CloseHandle(handled);
    }

    static inline std::atomic<int> detachesSeen{0};

    static LRESULT CALLBACK ownProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == kSyncMessage) {
            SetEvent(reinterpret_cast<HANDLE>(lParam));
            return 0;
        }
        if (message == WindowThread::kDetachMessage)
            ++detachesSeen;
        if (message == WM_DESTROY)
            PostQuitMessage(0);
        return DefWindowProcW(window, message, wParam, lParam);
    }

private:
    static constexpr UINT kSyncMessage = WM_APP + 1;

    std::thread pump_;
    HWND window_ = nullptr;
    DWORD threadId_ = 0;
};

class WindowThreadsTest : public test::MachineTest {
protected:
    // Stepped: machine time moves only while every thread waits, so neither a bound on a stop nor
    // a wait for a job's end measures how soon a busy host runs the threads.
    WindowThreadsTest() : MachineTest(kFast) { clock().setStepped(true); }
    ~WindowThreadsTest() override
    {
        if (uiThread)
            uiThread->stop(1000);
    }

    std::unique_ptr<VmkUiThread> uiThread; // stopped before it is deleted
    JobLog log;
};

TEST_F(WindowThreadsTest, WindowThreadRunsJobsOnTheWindowsThread)
{
    PumpedWindow pumped;
    const auto original = GetWindowLongPtrW(pumped.window(), GWLP_WNDPROC);
    std::unique_ptr<WindowThread> thread(WindowThread::create(pumped.window()));
    EXPECT_NE(GetWindowLongPtrW(pumped.window(), GWLP_WNDPROC), original);
    EXPECT_FALSE(thread->isCurrentThread());

    auto job = std::make_shared<NamedJob>(0, "from-outside", log);
    auto token = post(*thread, 0, job);
    EXPECT_EQ(token->wait(60000).parse<std::string>(), "from-outside");
    EXPECT_EQ(job->ranOn, pumped.threadId());

    struct Case {
        int mode;
        int stateAfterPost;
        Strings order;
    };
    const Case cases[] = {
        {0, IWorkToken::kStateDone, {"inner", "outer-end"}},
        {1, IWorkToken::kStateDone, {"inner", "outer-end"}},
        {2, IWorkToken::kStateQueued, {"outer-end", "inner"}},
    };
    for (const Case& c : cases) {
        JobLog caseLog;
        auto outer = std::make_shared<PostFromInside>(*thread, c.mode, caseLog);
        ASSERT_EQ(post(*thread, 0, outer)->wait(60000).status(), WorkResult::kStatusDone);
        EXPECT_EQ(outer->token->wait(60000).parse<std::string>(), "inner");
        EXPECT_EQ(outer->stateAfterPost, c.stateAfterPost) << "mode " << c.mode;
        EXPECT_EQ(caseLog.entries(), c.order) << "mode " << c.mode;
    }

    Delegate invoked(std::make_shared<NamedJob>(0, "invoked", log));
    EXPECT_EQ(thread->invoke(&invoked).parse<std::string>(), "invoked");

    // Detaching puts the window's own procedure back, on the window's thread, once.
    PumpedWindow::detachesSeen = 0;
    thread->stop(0);
    thread->stop(0);
    pumped.sync();
    EXPECT_EQ(GetWindowLongPtrW(pumped.window(), GWLP_WNDPROC), original);
    EXPECT_EQ(PumpedWindow::detachesSeen.load(), 0);
    EXPECT_THROW(thread->invoke(&invoked), std::bad_exception);

    // A job posted after the detach waits for the object's end, which cancels it.
    auto stranded = post(*thread, 0, std::make_shared<NamedJob>(0, "stranded", log));
    pumped.sync();
    EXPECT_EQ(stranded->getState(), IWorkToken::kStateQueued);
    thread.reset();
    EXPECT_EQ(stranded->getState(), IWorkToken::kStateCancelled);
}

// A product stopped and a new one started on the same window before the window's thread got to
// the first one's detach request: the new one keeps the window, runs its jobs, and gives the
// window its own procedure back when it stops.
TEST_F(WindowThreadsTest, AWindowThreadAttachedBeforeAnOlderOnesDetachArrivesKeepsTheWindow)
{
    PumpedWindow pumped;
    const auto original = GetWindowLongPtrW(pumped.window(), GWLP_WNDPROC);
    std::unique_ptr<WindowThread> older(WindowThread::create(pumped.window()));
    auto gate = std::make_shared<GateJob>();
    post(*older, 0, gate);
    ASSERT_TRUE(gate->waitEntered());
    older->stop(0); // its request waits behind the job under way
    std::unique_ptr<WindowThread> newer(WindowThread::create(pumped.window()));
    gate->open();
    pumped.sync();

    EXPECT_EQ(post(*newer, 0, std::make_shared<NamedJob>(0, "newer", log))->wait(60000).parse<std::string>(),
              "newer");
    newer->stop(0);
    pumped.sync();
    EXPECT_EQ(GetWindowLongPtrW(pumped.window(), GWLP_WNDPROC), original);
}

TEST_F(WindowThreadsTest, WindowThreadCoalescesItsOneQueue)
{
    PumpedWindow pumped;
    std::unique_ptr<WindowThread> thread(WindowThread::create(pumped.window()));
    auto gate = std::make_shared<GateJob>();
    post(*thread, 0, gate);
    ASSERT_TRUE(gate->waitEntered());
    auto first = post(*thread, 0, std::make_shared<NamedJob>(1500, "first", log));
    auto second = post(*thread, 2, std::make_shared<NamedJob>(1500, "second", log));
    auto third = post(*thread, 0, std::make_shared<NamedJob>(7, "third", log));
    gate->open();
    EXPECT_EQ(third->wait(60000).status(), WorkResult::kStatusDone);
    EXPECT_EQ(log.entries(), (Strings{"second", "third"}));
    EXPECT_EQ(first->getState(), IWorkToken::kStateCancelled);
    thread->stop(0);
    pumped.sync();
}

TEST_F(WindowThreadsTest, WindowThreadWithoutWindowDoesNotAttach)
{
    WindowThread thread(nullptr);
    EXPECT_FALSE(thread.start());
    EXPECT_THROW(
        {
            Delegate delegate(std::make_shared<EmptyJob>(0));
            thread.invoke(&delegate);
        },
        std::bad_exception);
}

TEST_F(WindowThreadsTest, UiThreadRunsJobsThroughItsMessageOnlyWindow)
{
    uiThread.reset(VmkUiThread::create());
    ASSERT_TRUE(uiThread);
    auto& thread = uiThread;
    // Posted at once: may reach the queue before the window exists.
    auto early = post(*thread, 0, std::make_shared<NamedJob>(0, "early", log));
    EXPECT_EQ(early->wait(60000).parse<std::string>(), "early");

    HWND window = thread->window();
    ASSERT_TRUE(IsWindow(window));
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    EXPECT_STREQ(className, L"VMK_UI_THREAD_MSG_WNDCLASS");
    EXPECT_EQ(FindWindowW(L"VMK_UI_THREAD_MSG_WNDCLASS", nullptr), nullptr); // message-only
    DWORD windowThread = GetWindowThreadProcessId(window, nullptr);
    EXPECT_NE(windowThread, GetCurrentThreadId());

    auto gate = std::make_shared<GateJob>();
    post(*thread, 0, gate);
    ASSERT_TRUE(gate->waitEntered());
    auto normal = post(*thread, 0, std::make_shared<NamedJob>(0, "normal", log));
    auto priority = post(*thread, 2, std::make_shared<NamedJob>(0, "priority", log));
    gate->open();
    EXPECT_EQ(normal->wait(60000).status(), WorkResult::kStatusDone);
    EXPECT_EQ(log.entries(), (Strings{"early", "priority", "normal"}));
}

TEST_F(WindowThreadsTest, UiThreadStopLeavesItsWindowDestroyed)
{
    // The stop's patience (1.9 s) passes only while the thread waits, so a loaded host that is
    // slow to run the two jobs cannot make the stop give up on them.
    uiThread.reset(VmkUiThread::create());
    auto& thread = uiThread;
    ASSERT_EQ(post(*thread, 0, std::make_shared<EmptyJob>(0))->wait(60000).status(), WorkResult::kStatusDone);
    HWND window = thread->window();
    ASSERT_TRUE(IsWindow(window));

    // The window drains its queues before it sees the quit request.
    auto running = post(*thread, 0, std::make_shared<DelayJob>(0, 500));
    auto queued = post(*thread, 0, std::make_shared<NamedJob>(0, "queued", log));
    while (running->getState() == IWorkToken::kStateQueued)
        Sleep(10);
    thread->stop(1000);

    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(thread->isRunning());
    EXPECT_EQ(queued->getState(), IWorkToken::kStateDone);
    EXPECT_FALSE(post(*thread, 0, std::make_shared<EmptyJob>(0)));
}

TEST_F(WindowThreadsTest, UiThreadStoppedAtOnceStillEndsItsOwnLoop)
{
    // Stopped before its window may exist, the thread must still get to end its loop and destroy
    // the window rather than be terminated half-way through starting.
    // The platform reports every terminated thread on the error stream.
    // The stop's patience is machine time: at real speed it leaves a loaded host the whole of it
    // to start the thread, and a round still takes only as long as its start.
    clock().setSpeed(1.0);
    testing::internal::CaptureStderr();
    for (int round = 0; round < 20; ++round) {
        uiThread.reset(VmkUiThread::create());
        ASSERT_TRUE(uiThread);
        uiThread->stop(1000);
        EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, VmkUiThread::kWindowClass, nullptr), nullptr) << round;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("terminated"), std::string::npos);
}

TEST_F(WindowThreadsTest, UiThreadThatDoesNotQuitIsTerminatedAndItsQueueCancelled)
{
    uiThread.reset(VmkUiThread::create());
    auto& thread = uiThread;
    ASSERT_EQ(post(*thread, 0, std::make_shared<EmptyJob>(0))->wait(60000).status(), WorkResult::kStatusDone);
    HWND window = thread->window();
    auto hanging = post(*thread, 0, std::make_shared<DelayJob>(0, 600000));
    auto queued = post(*thread, 0, std::make_shared<NamedJob>(0, "queued", log));
    while (hanging->getState() == IWorkToken::kStateQueued)
        Sleep(10);
    WorkResult seenByWaiter(WorkResult::kStatusTimedOut);
    // A thread of the machine, counted from its creation, so that the stop cannot run past it.
    test::MachineThread waiter([&] { seenByWaiter = queued->wait(600000); });
    ASSERT_TRUE(waiter.started());
    const uint64_t before = clock().nowMs();
    thread->stop(60000);
    const uint64_t took = clock().nowMs() - before;
    ASSERT_TRUE(waiter.join());

    EXPECT_GE(took, 1900u);
    EXPECT_LT(took, 20000u); // about 1.9 s, not the minute the caller offered
    EXPECT_EQ(hanging->getState(), IWorkToken::kStateCancelled);
    EXPECT_EQ(queued->getState(), IWorkToken::kStateCancelled);
    EXPECT_EQ(seenByWaiter.status(), WorkResult::kStatusNotSet);
    EXPECT_EQ(log.entries(), Strings{});
    EXPECT_FALSE(thread->isRunning());
    EXPECT_FALSE(IsWindow(window));
}

HRESULT joinMultithreadedApartment()
{
    return CoInitializeEx(nullptr, COINIT_MULTITHREADED);
}

TEST_F(WindowThreadsTest, JobThreadsRunInASingleThreadedApartment)
{
    std::unique_ptr<VMKThread> worker(VMKThread::create());
    uiThread.reset(VmkUiThread::create());
    for (IVMKThread* thread : {static_cast<IVMKThread*>(worker.get()), static_cast<IVMKThread*>(uiThread.get())}) {
        Delegate probe(std::make_shared<ActionJob_T<HRESULT>>(0, joinMultithreadedApartment));
        EXPECT_EQ(thread->invoke(&probe).parse<HRESULT>(), RPC_E_CHANGED_MODE);
    }
    worker->stop(-1);
}

} // namespace
