/*
 * The fixture's parts, implemented. Record keeps each line together with the thread that added it.
 * PumpingWindow runs a thread that creates a hidden window and pumps its messages until WM_QUIT,
 * passing WM_TIMER to whichever product setProduct last named. FakePlugin writes each call into
 * the Record and reaches state 1 as its plan says, and fakeBuilders turns plans into factory
 * builders keyed by id. makeProduct builds a product from those builders and points timer
 * forwarding at it. The cookie functions only count their calls.
 */
#include "ProductFixture.h"

#include <MemberFuncJob.h>
#include <SystemEventId.h>
#include <UiServices.h>
#include <WmNotificationArgs.h>

#include <algorithm>
#include <atomic>

namespace {

// Atomic because the test thread sets it while windowProc reads it on the window thread. There is
// one slot, so only one product at a time receives timers.
std::atomic<VMK::IProduct*> g_timerProduct{nullptr};
std::atomic<int> g_cookieLoads{0};
std::atomic<int> g_cookieSaves{0};

constexpr const wchar_t* kWindowClass = L"MonovueProductTestWindow";

} // namespace

// The user interface's cookie store, as far as the product touches it.
bool VMK::LoadGlobalCookies()
{
    // Counts the load and reports success.
    ++g_cookieLoads;
    return true;
}

bool VMK::SaveGlobalCookies()
{
    ++g_cookieSaves;
    return true;
}

namespace test {

int cookieLoads()
{
    return g_cookieLoads.load();
}

int cookieSaves()
{
    return g_cookieSaves.load();
}

void Record::add(const std::string& line)
{
    // Both vectors grow under the same lock, so index i of lines_ and of threads_ always describe
    // the same line, which threadOf relies on.
    std::lock_guard guard(mutex_);
    lines_.push_back(line);
    threads_.push_back(GetCurrentThreadId());
}

std::vector<std::string> Record::lines() const
{
    std::lock_guard guard(mutex_);
    // Returns a copy, so callers can iterate without holding the lock.
    return lines_;
}

std::vector<std::string> Record::lines(const std::string& prefix) const
{
    std::vector<std::string> matching;
    // Filters a copy from lines() rather than taking the lock again, which a non-recursive
    // std::mutex would not allow. rfind(prefix, 0) == 0 is a starts-with test.
    for (const std::string& line : lines()) {
        if (line.rfind(prefix, 0) == 0)
            matching.push_back(line);
    }
    return matching;
}

size_t Record::count(const std::string& line) const
{
    std::lock_guard guard(mutex_);
    return static_cast<size_t>(std::count(lines_.begin(), lines_.end(), line));
}

int Record::indexOf(const std::string& line) const
{
    std::lock_guard guard(mutex_);
    for (size_t i = 0; i < lines_.size(); ++i) {
        // The first occurrence wins when a line was added more than once.
        if (lines_[i] == line)
            return static_cast<int>(i);
    }
    return -1;
}

DWORD Record::threadOf(const std::string& line) const
{
    std::lock_guard guard(mutex_);
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i] == line)
            return threads_[i];
    }
    return 0;
}

PumpingWindow::PumpingWindow()
{
    // A manual-reset event, unset at first. The constructor waits on it for up to 10000 ms until
    // the thread has created the window.
    ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, &PumpingWindow::threadMain, this, 0, &threadId_);
    EXPECT_NE(thread_, nullptr);
    EXPECT_TRUE(test::waitForObject(ready_, 10000));
    // window_ is written on the new thread before SetEvent, so it is readable once the wait
    // returns.
    EXPECT_NE(window_, nullptr);
}

PumpingWindow::~PumpingWindow()
{
    // WM_QUIT in the thread's queue makes GetMessageW return 0 and ends the loop. Only then are
    // the handles closed.
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    EXPECT_TRUE(test::waitForObject(thread_, 10000));
    CloseHandle(thread_);
    CloseHandle(ready_);
}

void PumpingWindow::setProduct(VMK::IProduct* product)
{
    g_timerProduct.store(product);
}

DWORD WINAPI PumpingWindow::threadMain(void* self)
{
    auto* owner = static_cast<PumpingWindow*>(self);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &PumpingWindow::windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassW(&windowClass);
    // The window is created on this thread, so its messages, timers included, are dispatched here.
    owner->window_ = CreateWindowExW(0, kWindowClass, L"hidden", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     windowClass.hInstance, nullptr);
    SetEvent(owner->ready_);
    MSG message;
    // GetMessageW gives 0 on WM_QUIT and -1 on error, and "> 0" stops on both.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    // Destroyed on the thread that created it, after the loop has ended.
    DestroyWindow(owner->window_);
    return 0;
}

LRESULT CALLBACK PumpingWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_TIMER is passed on as the product's timer system event, with the raw message values. It
    // is answered 0 even when no product is set.
    if (message == WM_TIMER) {
        if (VMK::IProduct* product = g_timerProduct.load()) {
            VMK::WmNotificationArgs args(message, wParam, lParam);
            product->fireSystemEvent(VMK::kTimer, &args);
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool FakeApp::getValue(int which, INT_PTR* value)
{
    // Only these two keys are answered. Any other returns false and leaves *value untouched.
    if (which == VMK::IApp::kHiddenWindow) {
        *value = reinterpret_cast<INT_PTR>(window_);
        return true;
    }
    if (which == VMK::IApp::kReserved) {
        *value = 0;
        return true;
    }
    return false;
}

FakePlugin::FakePlugin(VMK::IProduct* product, FakePluginPlan plan, Record& record)
    : PlugInBase(product, plan.id), plan_(std::move(plan)), record_(record)
{
}

FakePlugin::~FakePlugin()
{
    record_.add("delete " + std::to_string(plan_.id));
    // The job thread is stopped, waiting up to 2000 ms, before it is deleted.
    if (thread_) {
        thread_->stop(2000);
        delete thread_;
    }
}

void FakePlugin::init()
{
    record_.add("init " + std::to_string(plan_.id));
    // Never tracks its dependencies but never enters a state. The default branch covers Direct,
    // Worker and OwnThread: it enters state 0, tracks, and starts at once if the dependencies
    // already run.
    switch (plan_.startBy) {
    case StartBy::AtOnce:
        enterState(VMK::kPluginRunning);
        return;
    case StartBy::StaysAtZero:
        enterState(VMK::kPluginStarting);
        return;
    case StartBy::Never:
        setDependencies(plan_.dependencies);
        return;
    default:
        enterState(VMK::kPluginStarting);
        setDependencies(plan_.dependencies);
        startWhenReady();
    }
}

void FakePlugin::onPluginEvent(int pluginId, int state)
{
    record_.add("event " + std::to_string(plan_.id) + ": " + std::to_string(pluginId) + "->" + std::to_string(state));
    updateDependency(pluginId, state);
    // Never plug-ins only update their tracking. For the others, startWhenReady acts only for
    // Direct, Worker and OwnThread.
    if (plan_.startBy != StartBy::Never)
        startWhenReady();
}

void FakePlugin::onDataEvent(int id, VMK::DataEventArgs*)
{
    record_.add("data " + std::to_string(plan_.id) + ": " + std::to_string(id));
}

void FakePlugin::onDataEvent2(int id, VMK::DataEventArgs*)
{
    record_.add("data2 " + std::to_string(plan_.id) + ": " + std::to_string(id));
}

void FakePlugin::onSystemEvent(int id, VMK::SystemEventArgs*)
{
    record_.add("system " + std::to_string(plan_.id) + ": " + std::to_string(id));
}

void FakePlugin::shutdown()
{
    record_.add("shutdown " + std::to_string(plan_.id));
    if (onShutdown)
        onShutdown(*this);
    if (thread_)
        thread_->stop(2000);
}

void FakePlugin::subscribeEvents(int publisher, int systemEvent)
{
    // The casts choose which interface base receives each kind of event.
    listener().subscribe(product(), VMK::kDataEventKind, publisher, static_cast<VMK::IDataEvent*>(this));
    listener().subscribe(product(), VMK::kSystemEventKind, systemEvent, static_cast<VMK::ISystemEvent*>(this));
}

void FakePlugin::run()
{
    // The hook runs before the "running" line is recorded and before state 1 is entered, so its
    // effects come first in the Record.
    if (plan_.beforeRunning)
        plan_.beforeRunning();
    record_.add("running " + std::to_string(plan_.id));
    enterState(VMK::kPluginRunning);
}

void FakePlugin::touch()
{
    record_.add("touched " + std::to_string(plan_.id));
}

// Nothing happens until checkDependencies answers true. The job is built on every call, even for
// Direct, which calls run() itself.
void FakePlugin::startWhenReady()
{
    if (!checkDependencies())
        return;
    std::shared_ptr<VMK::IVMKJob> job =
        std::make_shared<VMK::MemberFuncJob<FakePlugin>>(0, &FakePlugin::run, this);
    switch (plan_.startBy) {
    case StartBy::Direct:
        run();
        break;
    case StartBy::Worker:
        // Posted to the product's worker. A refusal fails the test.
        EXPECT_TRUE(dynamic_cast<VMK::IExecute*>(product())->runOnWorker(&job, nullptr, VMK::IVMKThread::kPostNormal));
        break;
    case StartBy::OwnThread: {
        // A thread of its own for each start. shutdown stops it and the destructor deletes it.
        thread_ = VMK::VMKThread::create();
        ASSERT_NE(thread_, nullptr);
        VMK::Delegate delegate(job);
        thread_->post(VMK::IVMKThread::kPostNormal, &delegate, nullptr);
        break;
    }
    default:
        break;
    }
}

namespace {

class FakeFactory : public VMK::IPluginFactory {
public:
    FakeFactory(FakePluginPlan plan, Record& record) : plan_(std::move(plan)), record_(record) {}

    // Each call returns a new plug-in with the factory's own copy of the plan.
    VMK::IPlugin* create(VMK::IProduct* product) override { return new FakePlugin(product, plan_, record_); }

private:
    FakePluginPlan plan_;
    Record& record_;
};

} // namespace

VMK::ProductBuilders fakeBuilders(const std::vector<FakePluginPlan>& plans, Record& record)
{
    VMK::ProductBuilders builders;
    for (const FakePluginPlan& plan : plans) {
        // The plan is copied into the builder, while record is captured by reference and must
        // outlive the builders. A repeated id keeps only the later plan.
        builders.plugins[plan.id] = [plan, &record] { return new FakeFactory(plan, record); };
    }
    return builders;
}

std::vector<FakePluginPlan> systemPlugins()
{
    // For example, 3 and 13 run at once; 2 starts once 3 runs; 5 once 3 and 2 run; 0 once 3, 2 and
    // 5 run; 1, by a direct call, once 3 and 13 run. 10 never moves, and 38 stays at state 0.
    return {
        {0, {3, 2, 5}, StartBy::OwnThread}, {1, {3, 13}, StartBy::Direct}, {2, {3}, StartBy::OwnThread},
        {3, {}, StartBy::AtOnce},           {4, {}, StartBy::AtOnce},       {5, {3, 2}, StartBy::OwnThread},
        {8, {3, 2}, StartBy::Direct},       {10, {4, 2}, StartBy::Never},   {13, {}, StartBy::AtOnce},
        {14, {3}, StartBy::Worker},         {38, {}, StartBy::StaysAtZero},
    };
}

// The default event callback, which does nothing.
void CALLBACK ignoreWinEvent(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) {}

VMK::Product& ProductTest::makeProduct(const std::vector<FakePluginPlan>& plans, WINEVENTPROC callback)
{
    // Assigning replaces any earlier product, which is destroyed after the new one is built. Timer
    // forwarding then moves to the new product.
    product = std::make_unique<VMK::Product>(&app, callback, fakeBuilders(plans, record));
    PumpingWindow::setProduct(product.get());
    return *product;
}

} // namespace test
