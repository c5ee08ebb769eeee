// Snapping through the program's own product on the default machine: the real displays plug-in,
// the companion-service client without its service, the brand's partition with its window and
// dispatcher, and a simulated program's window dragged by the user's mouse.
#include "SnappingFixture.h"

#include "support/CallJob.h"
#include "support/SnapNotices.h"
#include "support/StandInApp.h"
#include "support/WaitUntil.h"

#include <DPMsgDispatcher.h>
#include <DPPlugin_TAVO.h>
#include <DPSync.h>
#include <IVMKThread.h>
#include <IPluginEvent.h>
#include <PartitionMessageQueue.h>
#include <PartitionServices.h>
#include <Product.h>
#include <SystemEventId.h>
#include <WinEventsHookArgs.h>
#include <WmNotificationArgs.h>
#include <WindowsMgr.h>
#include <WorkOperation.h>

#include <sim/Displays.h>
#include <sim/MousePointer.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using test::edges;
using test::Edges;
using test::waitUntil;

// When the partition began and ended its stop, in machine time.
class PartitionStates : public VMK::IPluginEvent {
public:
    void onPluginEvent(int, int state) override
    {
        const uint64_t now = sim::Machine::current().clock().nowMs();
        if (state == VMK::kPluginStopping)
            stoppingAtMs = now;
        else if (state == VMK::kPluginStopped)
            stoppedAtMs = now;
    }
    std::optional<uint64_t> stoppingAtMs;
    std::optional<uint64_t> stoppedAtMs;
};

class SnappingOnDefaultMachineTest : public test::SnappingFixture {};

TEST_F(SnappingOnDefaultMachineTest, AMenuLayoutASnapAnUndoAndBringingAWindowForward)
{
    // 13344: monitor 1, code 13314, layout 1.
    ASSERT_TRUE(PostMessageW(VMK::DPPluginWindow, WM_COMMAND, 13344, 0));
    ASSERT_TRUE(waitUntil([this] { return partition_->getLayout(1) == 1 && zoneCount(1) == 2; }))
        << partition_->getLayout(1) << " " << zoneCount(1);

    const HWND window = createWindow({});
    const Edges before = edges(windowRect(window));
    partition_->snapWindow(1, 2, 0, window, 0);
    EXPECT_TRUE(at(window, {1914, 0, 3847, 2119}));
    EXPECT_TRUE(waitUntil([this] { return snaps_.count == 1; }));

    VMK::queuePartitionMessage(VMK::kUndoMessage, 0, 0, nullptr);
    EXPECT_TRUE(at(window, before));

    const HWND minimised = createWindow({.state = sim::ShowState::Minimized});
    VMK::queuePartitionMessage(VMK::kBringToFrontMessage, reinterpret_cast<INT_PTR>(minimised), 0, nullptr);
    EXPECT_TRUE(waitUntil([&] { return !IsIconic(minimised); }));
}

TEST_F(SnappingOnDefaultMachineTest, APressAndReleaseWithoutAMoveWaitsForTheCursorAndKeepsTheSnap)
{
    enableSnapping();
    const HWND window = snappedWindow();
    // The record is written once the placement's last call returned.
    ASSERT_TRUE(waitUntil([&] { return snappedZone(window).has_value(); }));

    mouse().press(sim::MouseButton::Left, 2500, 15); // on the title bar
    windowEvent(VMK::kMoveSizeStarted, window);
    ASSERT_TRUE(waitUntil([] { return dispatcher().tracker().state() == VMK::DragTracker::kStarted; }));
    mouse().release(sim::MouseButton::Left, 2500, 15);
    windowEvent(VMK::kMoveSizeEnded, window);
    partition_->setLayout(2, 4);
    Sleep(300);
    // Still waiting in the drag start: the drag end and the layout wait behind it.
    EXPECT_EQ(VMK::PartitionMessageQueue::process().pending(), 2u);

    mouse().moveTo(2600, 40);
    EXPECT_TRUE(waitUntil([this] { return zoneCount(2) == 4; }));
    EXPECT_EQ(dispatcher().tracker().state(), VMK::DragTracker::kIdle);
    EXPECT_EQ(edges(windowRect(window)), (Edges{1914, 0, 3847, 2119}));
    EXPECT_EQ(snappedZone(window), INT_PTR{0x102}); // the drag end kept it
}

TEST_F(SnappingOnDefaultMachineTest, DraggedAwayASnappedWindowGetsItsSizeBackAndIsForgotten)
{
    enableSnapping();
    const HWND window = snappedWindow();
    mouse().press(sim::MouseButton::Left, 2500, 15);
    windowEvent(VMK::kMoveSizeStarted, window);
    ASSERT_TRUE(waitUntil([] { return dispatcher().tracker().state() == VMK::DragTracker::kStarted; }));
    mouse().moveTo(1500, 600);
    ASSERT_TRUE(waitUntil([&] {
        const RECT rect = windowRect(window);
        return rect.right - rect.left == 400 && rect.bottom - rect.top == 300; // its size before the snap
    }));
    EXPECT_EQ(dispatcher().tracker().state(), VMK::DragTracker::kMoving);
    mouse().release(sim::MouseButton::Left, 1500, 600);
    windowEvent(VMK::kMoveSizeEnded, window);
    EXPECT_TRUE(waitUntil([&] { return dispatcher().tracker().state() == VMK::DragTracker::kIdle; }));
    EXPECT_TRUE(waitUntil([&] { return !snappedZone(window).has_value(); }));
}

TEST_F(SnappingOnDefaultMachineTest, AMoveWithoutAnyPressCountsAsADragWithTheButtonDown)
{
    enableSnapping();
    const HWND window = createWindow({});
    GetAsyncKeyState(VK_LBUTTON); // no press since this query
    desktop().startMoveSizeWithoutButton(handleOf(window));
    windowEvent(VMK::kMoveSizeStarted, window);
    ASSERT_TRUE(waitUntil([] { return dispatcher().tracker().state() == VMK::DragTracker::kStarted; }));
    desktop().moveWindow(handleOf(window), {200, 150, 600, 450});
    mouse().moveTo(400, 300);
    EXPECT_TRUE(waitUntil([] { return dispatcher().tracker().state() == VMK::DragTracker::kMoving; }));
    desktop().endMoveSize(handleOf(window));
    windowEvent(VMK::kMoveSizeEnded, window);
}

TEST_F(SnappingOnDefaultMachineTest, ABorderResizeNeverShowsThePanel)
{
    enableSnapping();
    const HWND window = createWindow({}); // {100, 100, 500, 400}
    mouse().press(sim::MouseButton::Left, 496, 250); // the right border
    windowEvent(VMK::kMoveSizeStarted, window);
    ASSERT_TRUE(waitUntil([] { return dispatcher().tracker().state() == VMK::DragTracker::kStarted; }));
    for (int x : {600, 700}) {
        mouse().moveTo(x, 250);
        windowEvent(VMK::kWindowLocationChanged, window);
    }
    ASSERT_TRUE(waitUntil([&] { return windowRect(window).right > 600; }));
    EXPECT_EQ(windowRect(window).left, 100); // sized, not moved
    // Read behind the drag start and the moves: the drag start gave the drag up, so nothing
    // follows it and the panel is never asked for.
    EXPECT_EQ(onDispatcher([] { return dispatcher().tracker().state(); }), VMK::DragTracker::kIdle);
    mouse().release(sim::MouseButton::Left, 700, 250);
    windowEvent(VMK::kMoveSizeEnded, window);
}

TEST_F(SnappingOnDefaultMachineTest, UnpluggingTheAocForgetsTheWindowsSnappedOnItAndResnapsTheDells)
{
    const HWND onDell = snappedWindow();
    partition_->setLayout(2, 1);
    const HWND onAoc = createWindow({.rect = {3900, 100, 4300, 400}});
    partition_->snapWindow(2, 1, 0, onAoc, 0);
    ASSERT_TRUE(waitUntil([&] { return snappedZone(onAoc) == INT_PTR{0x201}; }));
    // Windows shifts windows about at a display change; the re-snap puts the DELL's back.
    desktop().moveWindow(handleOf(onDell), {1900, 10, 3800, 2000});

    machine().component<sim::Displays>().unplug(L"aoc-2270w");
    VMK::WmNotificationArgs change(WM_DISPLAYCHANGE, 32, MAKELPARAM(3840, 2160));
    product_->fireSystemEvent(VMK::kDisplayChanged, &change);
    EXPECT_TRUE(waitUntil([&] { return !snappedZone(onAoc).has_value(); }, 60000));
    EXPECT_TRUE(at(onDell, {1914, 0, 3847, 2119}));
    EXPECT_EQ(snappedZone(onDell), INT_PTR{0x102});
}

TEST_F(SnappingOnDefaultMachineTest, QuittingWhileADragStartWaitsEndsTheProgram)
{
    enableSnapping();
    const HWND window = createWindow({});
    mouse().press(sim::MouseButton::Left, 300, 110);
    windowEvent(VMK::kMoveSizeStarted, window);
    mouse().release(sim::MouseButton::Left, 300, 110);
    ASSERT_TRUE(waitUntil([] { return dispatcher().tracker().state() == VMK::DragTracker::kStarted; }));
    PartitionStates states;
    product_->addListener(VMK::kPluginEventKind, VMK::kPartitionPluginId, static_cast<VMK::IPluginEvent*>(&states));
    stopProduct();
    EXPECT_FALSE(dispatcher().exists());
    EXPECT_EQ(VMK::DPPluginWindow, nullptr);
    // The dispatcher's stop cut the wait off: the partition's shutdown did not need to wait for
    // its window thread's clean-up (3000 ms) nor to terminate the thread.
    ASSERT_TRUE(states.stoppingAtMs && states.stoppedAtMs);
    EXPECT_LT(*states.stoppedAtMs - *states.stoppingAtMs, 2000u);
}

TEST_F(SnappingOnDefaultMachineTest, TheDispatcherEndsWithThePartitionEvenWhenItsWindowThreadHadToBeTerminated)
{
    // The window thread waits for good in a job of its own: the shutdown's clean-up never runs
    // there, the thread is terminated, and its window goes without a WM_DESTROY.
    const HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::shared_ptr<VMK::IVMKJob> hang = std::make_shared<test::CallJob>([never, started] {
        SetEvent(started);
        WaitForSingleObject(never, INFINITE);
    });
    ASSERT_TRUE(partition_->postJob2(&hang, nullptr, VMK::IVMKThread::kPostNormal));
    // A job still queued when the stop comes is cancelled, never run.
    ASSERT_TRUE(test::waitForObject(started));
    stopProduct();
    EXPECT_FALSE(dispatcher().exists());
    EXPECT_EQ(dispatcher().windows(), nullptr);
    EXPECT_EQ(VMK::DPPluginWindow, nullptr);
    CloseHandle(never);
    CloseHandle(started);
}

TEST_F(SnappingOnDefaultMachineTest, ADestructionCutOffWhileItStopsTheDispatcherIsEndedThoughItsJobNeverEnds)
{
    // The dispatcher's thread is held in a job for good: the window's destruction waits for it to
    // stop, the window thread is terminated in that wait, and the shutdown ends the stop it began
    // by terminating the dispatcher's thread in its job.
    const HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::shared_ptr<VMK::IVMKJob> hold = std::make_shared<test::CallJob>([never, started] {
        SetEvent(started);
        WaitForSingleObject(never, INFINITE);
    });
    ASSERT_TRUE(product_->runOnThread(dispatcher().thread(), &hold, nullptr, VMK::IVMKThread::kPostNormal));
    ASSERT_TRUE(test::waitForObject(started));
    stopProduct();
    EXPECT_FALSE(dispatcher().exists());
    CloseHandle(never);
    CloseHandle(started);
}

TEST_F(SnappingOnDefaultMachineTest, ADestructionCutOffWhileItStopsTheDispatcherLetsItsJobEndBeforeThePartitionGoes)
{
    // A job that outlasts the window thread's clean-up (3000 ms) and its stop, then reads the
    // partition: the shutdown, whose first destruction was cut off, waits for it to end before
    // the plug-in stops (a plug-in freed under the job shows under AddressSanitizer).
    PartitionStates states;
    product_->addListener(VMK::kPluginEventKind, VMK::kPartitionPluginId, static_cast<VMK::IPluginEvent*>(&states));
    std::optional<uint64_t> jobEndedAtMs;
    VMK::DesktopPartitonPlugin* partition = partition_;
    const HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::shared_ptr<VMK::IVMKJob> slow = std::make_shared<test::CallJob>([&jobEndedAtMs, partition, started] {
        SetEvent(started);
        Sleep(8000);
        (void)partition->getLayout(1);
        jobEndedAtMs = sim::Machine::current().clock().nowMs();
    });
    ASSERT_TRUE(product_->runOnThread(dispatcher().thread(), &slow, nullptr, VMK::IVMKThread::kPostNormal));
    // A job still queued when the stop comes is cancelled, never run: the stop must find it running.
    ASSERT_TRUE(test::waitForObject(started));
    CloseHandle(started);
    stopProduct();
    EXPECT_FALSE(dispatcher().exists());
    ASSERT_TRUE(jobEndedAtMs && states.stoppingAtMs && states.stoppedAtMs)
        << "job ended: " << jobEndedAtMs.has_value() << ", stopping: " << states.stoppingAtMs.has_value()
        << ", stopped: " << states.stoppedAtMs.has_value();
    EXPECT_LE(*jobEndedAtMs, *states.stoppedAtMs);
}

TEST_F(SnappingOnDefaultMachineTest, TheExitCommandEndsTheProgramThroughTheHiddenWindow)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = L"HiddenMainStandIn";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    app_.hidden = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(app_.hidden, nullptr);
    ASSERT_TRUE(PostMessageW(VMK::DPPluginWindow, WM_COMMAND, 13614, 0));
    MSG message{};
    ASSERT_TRUE(waitUntil([&] { return PeekMessageW(&message, app_.hidden, WM_COMMAND, WM_COMMAND, PM_REMOVE) != FALSE; }));
    EXPECT_EQ(message.wParam, 3247u);
    EXPECT_EQ(app_.destroyed, 0); // not torn down under the partition's own window
    DestroyWindow(app_.hidden);
}

} // namespace
