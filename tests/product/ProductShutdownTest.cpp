// The product's shut-down: every plug-in stopped, then every plug-in deleted, both in ascending
// id order; the worker's jobs end before their plug-ins go; data and system events (timers
// included) are dropped while plug-in events still reach the dependants; hotkeys go too.
#include "ProductFixture.h"

#include <DataEventArgs.h>
#include <DelayJob.h>
#include <MemberFuncJob.h>
#include <SystemEventId.h>
#include <WmNotificationArgs.h>

#include <sim/Desktop.h>

#include <algorithm>

namespace {

using test::FakePlugin;
using test::FakePluginPlan;
using test::StartBy;

using ProductShutdownTest = test::ProductTest;

std::vector<std::string> numbered(const std::string& prefix, const std::vector<int>& ids)
{
    std::vector<std::string> lines;
    for (int id : ids)
        lines.push_back(prefix + std::to_string(id));
    return lines;
}

TEST_F(ProductShutdownTest, StopsEveryPluginThenDeletesEveryPluginInAscendingOrder)
{
    const std::vector<FakePluginPlan> plans = test::systemPlugins();
    VMK::Product& system = makeProduct(plans);
    ASSERT_TRUE(system.start());
    // Plug-in 38 is only made on first request, so asking for it here puts it among the plug-ins
    // that stop and delete.
    ASSERT_NE(system.getPlugin(38), nullptr);
    // Waits until plug-in 0 has finished starting, so shutdown finds it running rather than still
    // starting.
    ASSERT_TRUE(test::waitUntil([&] { return system.getPlugin(0)->getState() == VMK::kPluginRunning; }));

    system.stop();
    // Holds 38 only because of the request above.
    const std::vector<int> ascending = {0, 1, 2, 3, 4, 5, 8, 10, 13, 14, 38};
    EXPECT_EQ(record.lines("shutdown "), numbered("shutdown ", ascending));
    EXPECT_EQ(record.lines("delete "), numbered("delete ", ascending));
    // The last stop comes before the first delete, so stopping and deleting are two separate
    // passes over all plug-ins.
    EXPECT_LT(record.indexOf("shutdown 38"), record.indexOf("delete 0"));

    // The dependants heard their dependencies stop: 10 tracks 2 and 4.
    for (const char* line : {"event 10: 2->2", "event 10: 2->3", "event 10: 4->2", "event 10: 4->3"})
        EXPECT_NE(record.indexOf(line), -1) << line;
    // Plug-in 10 hears that 2 reached state 3 before plug-in 3 is even stopped, so these events
    // are delivered during the stop pass itself.
    EXPECT_LT(record.indexOf("event 10: 2->3"), record.indexOf("shutdown 3"));

    // Nothing is made once the product stopped.
    EXPECT_EQ(system.getPlugin(3), nullptr);
    // After stop, the request answers null without creating plug-in 3 again, so it was initialised
    // only once.
    EXPECT_EQ(record.count("init 3"), 1u);
}

// Builds the lines the record is expected to hold, one per id in the order given. For example,
// prefix "shutdown " and ids {0, 1} give "shutdown 0" and "shutdown 1", so the order of ids is
// part of what is checked.
TEST_F(ProductShutdownTest, WorkerJobsOfAPluginEndBeforeItIsDeleted)
{
    VMK::Product& system = makeProduct({{4, {}, StartBy::AtOnce}});
    ASSERT_TRUE(system.start());
    auto* preferences = dynamic_cast<FakePlugin*>(system.getPlugin(4));
    ASSERT_NE(preferences, nullptr);

    // While the plug-in stops, the worker is busy and a job of the plug-in waits behind.
    preferences->onShutdown = [&system](FakePlugin& plugin) {
        // Occupies the only worker so that the plug-in's job below has to queue behind it.
        std::shared_ptr<VMK::IVMKJob> busy = std::make_shared<VMK::DelayJob>(0, 1000);
        std::shared_ptr<VMK::WorkOperation> running;
        ASSERT_TRUE(system.runOnWorker(&busy, &running, VMK::IVMKThread::kPostNormal));
        // Without this wait the plug-in's job could be taken first, and it would not be waiting in
        // the queue when stop begins.
        ASSERT_TRUE(test::waitUntil([&] { return running->getState() == VMK::IWorkToken::kStateRunning; }));
        std::shared_ptr<VMK::IVMKJob> visit =
            std::make_shared<VMK::MemberFuncJob<FakePlugin>>(0, &FakePlugin::touch, &plugin);
        ASSERT_TRUE(system.runOnWorker(&visit, nullptr, VMK::IVMKThread::kPostPriorityQueued));
    };
    // Stop has to let the queued job finish before it deletes plug-in 4; the job calls into that
    // plug-in.
    system.stop();
    ASSERT_NE(record.indexOf("touched 4"), -1);
    EXPECT_LT(record.indexOf("touched 4"), record.indexOf("delete 4"));
}

TEST_F(ProductShutdownTest, DropsDataAndSystemEventsWhileStoppingButDeliversPluginEvents)
{
    VMK::Product& system = makeProduct({{3, {}, StartBy::AtOnce}, {4, {}, StartBy::AtOnce}, {10, {4, 3}, StartBy::Never}});
    ASSERT_TRUE(system.start());
    auto* preferences = dynamic_cast<FakePlugin*>(system.getPlugin(4));
    auto* displays = dynamic_cast<FakePlugin*>(system.getPlugin(3));
    ASSERT_TRUE(preferences && displays);
    // Plug-in 4 subscribes to one event kind coming from 3, which is what produces the "system 4:
    // 1" line.
    preferences->subscribeEvents(3, VMK::kDisplayChanged);

    // A timer whose WM_TIMER the test fires itself, so that only the product decides.
    int timerRuns = 0;
    // Counts by reference into timerRuns, which outlives the timer and the product.
    struct CountJob : VMK::VMKJobBase {
        explicit CountJob(int& runs) : VMKJobBase(0), runs(runs) {}
        VMK::WorkResult run(VMK::WorkOperation*) override { ++runs; return {}; }
        int& runs;
    };
    std::shared_ptr<VMK::IVMKJob> count = std::make_shared<CountJob>(timerRuns);
    VMK::TimerToken timer;
    // An interval of 3600000 ms is one hour, so the real timer never fires during the test and
    // only the tick sent below can run the job.
    ASSERT_TRUE(system.startTimer(0, 3600000, true, &count, &timer));

    auto fireAll = [&] {
        VMK::DataEventArgs data(VMK::kConfigChangedKey);
        system.fireDataEvent(3, &data);
        system.fireDataEvent2(3, &data);
        VMK::WmNotificationArgs display(WM_DISPLAYCHANGE, 32, 0);
        system.fireSystemEvent(VMK::kDisplayChanged, &display);
        // Carries the timer's own id, so the product can match the message to the counting job.
        VMK::WmNotificationArgs tick(WM_TIMER, timer.getId(), 0);
        system.fireSystemEvent(VMK::kTimer, &tick);
    };
    // Before stopping, each kind is delivered exactly once; this gives the baseline the later
    // counts are compared against.
    fireAll();
    EXPECT_EQ(record.count("data 4: 3"), 1u);
    EXPECT_EQ(record.count("data2 4: 3"), 1u);
    EXPECT_EQ(record.count("system 4: 1"), 1u);
    EXPECT_EQ(timerRuns, 1);

    int stateWhileStopping = 0;
    // Fires from inside plug-in 3's shutdown, while the product reports that it is stopping.
    displays->onShutdown = [&](FakePlugin&) {
        stateWhileStopping = system.getState();
        fireAll();
    };
    system.stop();
    EXPECT_EQ(stateWhileStopping, VMK::kProductStopping);
    // The counts have not moved, so data events, system events and timer events were dropped
    // during the stop.
    EXPECT_EQ(record.count("data 4: 3"), 1u);
    EXPECT_EQ(record.count("data2 4: 3"), 1u);
    EXPECT_EQ(record.count("system 4: 1"), 1u);
    EXPECT_EQ(timerRuns, 1);
    for (const char* line : {"event 10: 3->2", "event 10: 3->3", "event 10: 4->2", "event 10: 4->3"})
        EXPECT_NE(record.indexOf(line), -1) << line;

    // Even after stop, the tick no longer reaches the job.
    fireAll();
    EXPECT_EQ(timerRuns, 1);
}

TEST_F(ProductShutdownTest, HotkeysAreRegisteredAgainAndUnregisteredAtShutdown)
{
    // Hotkeys belong to the thread of their window: this product's window is the test thread's.
    HWND own = CreateWindowExW(0, L"MonovueProductTestWindow", L"hidden", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(own, nullptr);
    test::FakeApp ownApp(own);
    // Built directly on the test thread's own window, because hotkeys are delivered to the thread
    // that owns that window.
    VMK::Product system(&ownApp, &test::ignoreWinEvent, VMK::ProductBuilders{});
    ASSERT_TRUE(system.start());
    sim::Desktop& desktop = machine().component<sim::Desktop>();

    ASSERT_TRUE(system.registerHotkey(5, MOD_CONTROL, 'K'));
    // Registering id 5 again with 'L' replaces 'K', so 'K' is no longer answered and 'L' is.
    ASSERT_TRUE(system.registerHotkey(5, MOD_CONTROL, 'L'));
    EXPECT_FALSE(desktop.pressHotkey(sim::Desktop::kControl, 'K'));
    EXPECT_TRUE(desktop.pressHotkey(sim::Desktop::kControl, 'L'));
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, own, WM_HOTKEY, WM_HOTKEY, PM_REMOVE));
    // The WM_HOTKEY wParam carries the id it was registered with.
    EXPECT_EQ(message.wParam, 5u);

    ASSERT_TRUE(system.registerHotkey(6, MOD_CONTROL, 'M'));
    EXPECT_TRUE(system.unregisterHotkey(6));
    // The second unregister fails because the id is already gone.
    EXPECT_FALSE(system.unregisterHotkey(6));
    EXPECT_FALSE(desktop.pressHotkey(sim::Desktop::kControl, 'M'));

    system.stop();
    // Stop removed the hotkey that was still registered.
    EXPECT_FALSE(desktop.pressHotkey(sim::Desktop::kControl, 'L'));
    DestroyWindow(own);
}

} // namespace
