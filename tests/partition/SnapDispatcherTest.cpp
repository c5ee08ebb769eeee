// The snapping engine's dispatcher with the real queue on a simulated desktop: a recording
// send-to panel, a companion-service client that records what it is asked, and screens given as
// data (the DELL and the AOC of the default machine).
#include "PartitionFixture.h"
#include "PlacementFixture.h"
#include "support/WaitUntil.h"

#include <DPEditSnapshot.h>
#include <DPMsgDispatcher.h>
#include <DPSnapEventArgs.h>
#include <DragTracker.h>
#include <EmptyJob.h>
#include <GridOverlays.h>
#include <Product.h>
#include <SendToPanel.h>
#include <WindowClassification.h>
#include <WindowsMgr.h>

#include <sim/HeldKeys.h>
#include <sim/MousePointer.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <mutex>

namespace {

using test::edges;
using test::Edges;
using test::ProgramWindow;

// Stands in for the send-to panel, recording each call instead of showing anything; the test reads
// these records back from the raw pointer kept in the fixture.
class RecordingPanel : public VMK::SendToPanel {
public:
    HWND currentWindow() override { return current; }
    void setCurrentWindow(HWND window) override { current = window; }
    void showForDrag(HWND window, POINT point, int direction) override
    {
        shownForDrag.push_back({window, point, direction});
    }
    // A fixed 270 by 158, which the placement numbers in the title-bar test are worked from.
    SIZE size() override { return SIZE{270, 158}; }
    void placeAt(POINT point) override { placedAt.push_back(point); }
    void show() override { ++shows; }
    void hide() override { ++hides; }
    // Ignores the point and returns whatever target the test stored, so a test chooses the drop
    // outcome directly.
    DropTarget dropTarget(POINT) override { return target; }

    struct DragShow {
        HWND window;
        POINT point;
        int direction;
    };
    HWND current = nullptr;
    std::vector<DragShow> shownForDrag;
    std::vector<POINT> placedAt;
    int shows = 0;
    int hides = 0;
    DropTarget target;
};

// Answers the key-state query with keyState as set by each case, and records restore and topmost
// requests, reporting each as successful.
class RecordingService : public test::LocalService {
public:
    bool getAsyncKeyState(int, short& state) override
    {
        state = keyState;
        return true;
    }
    bool restoreWindow(HWND window) override
    {
        restored.push_back(window);
        return true;
    }
    bool setTopmost(HWND window, bool on) override
    {
        topmost.push_back({window, on});
        return true;
    }
    short keyState = 0;
    std::vector<HWND> restored;
    std::vector<std::pair<HWND, bool>> topmost;
};

// Snaps through the queue, as the plug-in's snapWindow does.
class QueueingPartition : public test::PlacementPartition {
public:
    // Queues the snap message with the window as value and the packed zone parameter as data, so
    // snaps take the dispatcher's queue just as queued messages do; the last argument is ignored.
    void snapWindow(int monitor, int zone, int flags, HWND window, int) override
    {
        VMK::queuePartitionMessage(VMK::kSnapToZoneMessage, reinterpret_cast<INT_PTR>(window),
                                   VMK::zoneParameter(monitor, zone, flags), window);
    }
};

// Collects only the windows of snap events, under a lock, so the test can read a copy while the
// dispatcher thread may still be adding to it.
class SnapEvents : public VMK::IDataEvent {
public:
    void onDataEvent(int, VMK::DataEventArgs* args) override
    {
        if (auto* snapped = dynamic_cast<VMK::DPSnapEventArgs*>(args)) {
            std::lock_guard<std::mutex> lock(mutex);
            windows.push_back(snapped->window);
        }
    }
    void onDataEvent2(int, VMK::DataEventArgs*) override {}
    std::vector<HWND> snapped()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return windows;
    }
    std::mutex mutex;
    std::vector<HWND> windows;
};

const VMK::DisplayInfo kDell = test::defaultMachineDell();
const VMK::DisplayInfo kAoc = test::defaultMachineAoc();

class SnapDispatcherTest : public test::PlacementTest {
protected:
    // The product is started and the snap listener added before the dispatcher is created, and the
    // destructor undoes these in reverse order, destroying the dispatcher first.
    SnapDispatcherTest() : test::PlacementTest({}, kFast), product(nullptr, nullptr, VMK::ProductBuilders{}), displays(nullptr)
    {
        product.start();
        product.addListener(VMK::kDataEventKind, VMK::kPartitionPluginId, static_cast<VMK::IDataEvent*>(&events));
        displays.setScreens({kDell, kAoc});
        // The raw pointer is taken before ownership moves into the parts, so the tests can still
        // read the panel's records.
        auto recording = std::make_unique<RecordingPanel>();
        panel = recording.get();
        EXPECT_TRUE(dispatcher.create(partsWith(std::move(recording))));
    }
    ~SnapDispatcherTest() override
    {
        dispatcher.destroy();
        product.removeListener(VMK::kDataEventKind, VMK::kPartitionPluginId, static_cast<VMK::IDataEvent*>(&events));
        product.stop();
    }

    VMK::DPMsgDispatcher::Parts partsWith(std::unique_ptr<VMK::SendToPanel> sendToPanel)
    {
        VMK::DPMsgDispatcher::Parts parts;
        parts.product = &product;
        parts.execute = &product;
        parts.displays = &displays;
        parts.partition = &partition;
        parts.service = &service;
        parts.panel = std::move(sendToPanel);
        return parts;
    }
    // Everything queued so far has been handled.
    void drain()
    {
        // An empty job posted at normal priority to the dispatcher's thread; waiting on its token
        // without a limit returns once the thread reaches the job, after the messages queued ahead
        // of it.
        std::shared_ptr<VMK::IVMKJob> job = std::make_shared<VMK::EmptyJob>(0);
        std::shared_ptr<VMK::WorkOperation> token;
        ASSERT_TRUE(product.runOnThread(dispatcher.thread(), &job, &token, VMK::IVMKThread::kPostNormal));
        token->wait(-1);
    }
    void run(int32_t message, INT_PTR value, INT_PTR data, HWND window = nullptr)
    {
        VMK::queuePartitionMessage(message, value, data, window);
        drain();
    }
    void snap(HWND window, INT_PTR parameter) { run(VMK::kSnapToZoneMessage, reinterpret_cast<INT_PTR>(window), parameter, window); }
    VMK::WindowsMgr& windows() { return *dispatcher.windows(); }
    const VMK::SnappedWindowMap& snapped() { return windows().snapState().snapped; }
    sim::MousePointer& mouse() { return machine().component<sim::MousePointer>(); }
    // A drag that shows the panel: started, the window moved, then the cursor after it.
    void dragShowingThePanel(HWND window)
    {
        // The cursor moves by the same 50 pixels as the window, which the tracker takes as a real
        // move, so the panel is shown for the drag exactly once.
        mouse().moveTo(300, 300);
        VMK::queuePartitionMessage(VMK::kDragStartMessage, reinterpret_cast<INT_PTR>(window), 0, window);
        ASSERT_TRUE(test::waitUntil([this] { return dispatcher.tracker().state() == VMK::DragTracker::kStarted; }));
        RECT rect = windowRect(window);
        SetWindowPos(window, nullptr, rect.left + 50, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        mouse().moveTo(350, 300);
        drain();
        ASSERT_EQ(panel->shownForDrag.size(), 1u);
    }

    VMK::Product product;
    test::PartitionDisplays displays;
    QueueingPartition partition;
    RecordingService service;
    RecordingPanel* panel = nullptr;
    SnapEvents events;
    VMK::DPMsgDispatcher dispatcher;
};

TEST_F(SnapDispatcherTest, SnapsAreHandledInQueueingOrderAndAPauseLastsAtMostThreeSeconds)
{
    const HWND first = createWindow({});
    const HWND second = createWindow({});
    // Both queued before one drain, so the event order checks that the queue keeps queueing order.
    VMK::queuePartitionMessage(VMK::kSnapToZoneMessage, reinterpret_cast<INT_PTR>(first), 0x101, first);
    VMK::queuePartitionMessage(VMK::kSnapToZoneMessage, reinterpret_cast<INT_PTR>(second), 0x102, second);
    drain();
    EXPECT_EQ(events.snapped(), (std::vector<HWND>{first, second}));
    // Zone 1 is the left half and zone 2 the right half of the DELL's work area; the left edge at
    // -7 puts the window's invisible border outside the screen.
    EXPECT_EQ(edges(windowRect(first)), (Edges{-7, 0, 1928, 2119}));
    EXPECT_EQ(edges(windowRect(second)), (Edges{1914, 0, 3847, 2119}));

    // Stepped: the pause's length is read off machine time, which a loaded host would stretch.
    clock().setStepped(true);
    const uint64_t before = clock().nowMs();
    // A pause of 5000 ms is asked for; the test expects at least 3000 and under 5000 ms of machine
    // time.
    run(VMK::kPauseMessage, 5000, 0);
    const uint64_t paused = clock().nowMs() - before;
    EXPECT_GE(paused, 3000u);
    EXPECT_LT(paused, 5000u);
}

TEST_F(SnapDispatcherTest, ADropOnAZoneSnapsNestedBeforeTheDragEndAndTheWindowKeepsItsRecord)
{
    const HWND window = createWindow({});
    // Monitor 1, zone 2 is what the later snap record stores as 0x102.
    panel->target.kind = VMK::SendToPanel::DropKind::Zone;
    panel->target.monitor = 1;
    panel->target.zone = 2;
    // A move/size that never showed the panel (a click on the title bar) drops nowhere.
    const Edges before = edges(windowRect(window));
    // No drag was started, so the end finds no panel shown and nothing moves or snaps.
    run(VMK::kDragEndMessage, reinterpret_cast<INT_PTR>(window), 0, window);
    EXPECT_EQ(edges(windowRect(window)), before);
    EXPECT_TRUE(events.snapped().empty());

    dragShowingThePanel(window);
    // This drag showed the panel, so its end snaps into the stored target and announces one snap.
    run(VMK::kDragEndMessage, reinterpret_cast<INT_PTR>(window), 0, window);
    EXPECT_EQ(edges(windowRect(window)), (Edges{1914, 0, 3847, 2119}));
    ASSERT_EQ(snapped().count(window), 1u);
    EXPECT_EQ(snapped().at(window).zoneParameter, 0x102);
    EXPECT_EQ(events.snapped(), std::vector<HWND>{window});

    // Ended again where it is (the panel not shown): still in its zone, so still snapped. Moved
    // away: forgotten.
    run(VMK::kDragEndMessage, reinterpret_cast<INT_PTR>(window), 0, window);
    // The second end is not from a drag that showed the panel, yet the window still fills its
    // zone, so its record stays.
    EXPECT_EQ(snapped().count(window), 1u);
    panel->target.kind = VMK::SendToPanel::DropKind::None;
    // Moved away from the zone with no drop target, the following end removes the record.
    SetWindowPos(window, nullptr, 600, 500, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    run(VMK::kDragEndMessage, reinterpret_cast<INT_PTR>(window), 0, window);
    EXPECT_EQ(snapped().count(window), 0u);
}

TEST_F(SnapDispatcherTest, TheTrackerFollowsTheWindowAndTheCursorFromTheStart)
{
    const HWND window = createWindow({RECT{100, 100, 500, 400}});
    // Each case begins a tracker with the cursor at 300,200 and the window at 100,100, then makes
    // one update.
    struct Case {
        const char* what;
        POINT point;
        bool atStart;
        int state;          // before the update
        POINT windowAt;     // the window's top-left when updated
        int direction;
        int stateAfter;
        POINT carried;
    };
    // Where the carried point changes, it has moved by the cursor's offset from the start once
    // more: 290,190 is 10 left and up of 300,200 and becomes 280,180; 305,207 becomes 310,214.
    const Case cases[] = {
        {"in the dead zone, at-start allowed", {300, 200}, true, 1, {100, 100}, 3, 1, {300, 200}},
        {"in the dead zone, at-start not allowed", {300, 200}, false, 1, {100, 100}, -1, 1, {300, 200}},
        {"window unchanged in state 1", {310, 200}, false, 1, {100, 100}, -1, 1, {310, 200}},
        {"window unchanged in state 2: right", {310, 200}, false, 2, {100, 100}, 1, 2, {320, 200}},
        {"window moved: left and up", {290, 190}, false, 1, {90, 90}, 0, 2, {280, 180}},
        {"window moved: below", {300, 230}, false, 1, {100, 130}, 2, 2, {300, 260}},
        {"window moved: right and below", {305, 207}, false, 1, {105, 107}, 3, 2, {310, 214}},
    };
    for (const Case& c : cases) {
        SetWindowPos(window, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        VMK::DragTracker tracker;
        tracker.begin(window, POINT{300, 200}, POINT{100, 100});
        // A one-pixel window move with the cursor far away puts the tracker into state 2; the
        // window is then placed back for the case itself.
        if (c.state == 2) { // reach state 2 first by a move, then come back
            SetWindowPos(window, nullptr, 101, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            POINT away{400, 200};
            tracker.update(away, false);
            ASSERT_EQ(tracker.state(), 2);
        }
        SetWindowPos(window, nullptr, c.windowAt.x, c.windowAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        POINT point = c.point;
        // update may change the point it is given, so a copy is passed and read back afterwards.
        EXPECT_EQ(tracker.update(point, c.atStart), c.direction) << c.what;
        EXPECT_EQ(tracker.state(), c.stateAfter) << c.what;
        EXPECT_EQ(point.x, c.carried.x) << c.what;
        EXPECT_EQ(point.y, c.carried.y) << c.what;
    }
    // The window gone: moving, whatever its position was.
    VMK::DragTracker tracker;
    tracker.begin(window, POINT{300, 200}, POINT{100, 100});
    // The window is destroyed before the update, which the tracker still treats as movement into
    // state 2.
    desktop().destroyWindow(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)));
    POINT point{300, 210};
    EXPECT_EQ(tracker.update(point, false), 2);
    EXPECT_EQ(tracker.state(), 2);
}

TEST_F(SnapDispatcherTest, TheButtonCountsAsDownByTheTwoAnswers)
{
    auto& keys = machine().component<sim::HeldKeys>();
    struct Case {
        const char* what;
        bool press;
        bool hold;
        short serviceAnswer;
        bool down;
    };
    // By these cases the button counts as down unless one answer reports a press since the last
    // query (the 0x0001 bit) without the button held; no sign of a press at all still counts as
    // down.
    const Case cases[] = {
        {"held, pressed since the last query (0x8001)", true, true, 0, true},
        {"held, no press since (0x8000)", false, true, 0, true},
        {"pressed and released without a move (0x0001)", true, false, 0, false},
        {"no press seen by either (0, 0)", false, false, 0, true},
        {"the service saw the press (0, 0x0001)", false, false, 1, false},
    };
    for (const Case& c : cases) {
        // This query clears the press-since-last-query bit, so the next answer reflects only this
        // case's keys.
        GetAsyncKeyState(VK_LBUTTON); // the program's last query
        if (c.press)
            keys.press(sim::HeldKeys::kLeftButton);
        if (!c.hold && c.press)
            keys.release(sim::HeldKeys::kLeftButton);
        // Held with no fresh press: the extra query after pressing clears the 0x0001 bit, leaving
        // only the held bit 0x8000.
        if (c.hold && !c.press) {
            keys.press(sim::HeldKeys::kLeftButton);
            GetAsyncKeyState(VK_LBUTTON);
        }
        service.keyState = c.serviceAnswer;
        // The release after each case leaves the button up for the next one.
        EXPECT_EQ(VMK::leftButtonCountsAsDown(&service), c.down) << c.what;
        keys.release(sim::HeldKeys::kLeftButton);
    }
}

TEST_F(SnapDispatcherTest, AWindowComesToTheFrontOrIsRestoredByTheService)
{
    const HWND normal = createWindow({});
    const HWND minimised = createWindow({.state = sim::ShowState::Minimized});
    const HWND front = createWindow({});
    // Another window is put in front first, so the first message must actually change the
    // foreground.
    desktop().setForeground(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(front)));
    run(VMK::kBringToFrontMessage, reinterpret_cast<INT_PTR>(normal), 0);
    EXPECT_EQ(GetForegroundWindow(), normal);
    run(VMK::kBringToFrontMessage, reinterpret_cast<INT_PTR>(minimised), 0);
    EXPECT_EQ(service.restored, std::vector<HWND>{minimised});

    // With the foreground lock on, even the window already in front is restored through the
    // service.
    desktop().setForegroundLockEnabled(true);
    run(VMK::kBringToFrontMessage, reinterpret_cast<INT_PTR>(front), 0);
    EXPECT_EQ(service.restored, (std::vector<HWND>{minimised, front}));
}

TEST_F(SnapDispatcherTest, TheTitleBarRequestPlacesThePanelBesideTheCursor)
{
    const HWND editor = createWindow({});
    const HWND pipHigh = createWindow({RECT{3000, 100, 3400, 400}, WS_OVERLAPPEDWINDOW, 0, L"VMKLM_PIPWNDCLASS"});
    const HWND pipLow = createWindow({RECT{3000, 500, 3400, 800}, WS_OVERLAPPEDWINDOW, 0, L"vmklm_pipWndClass"});
    mouse().moveTo(2000, 1000);
    for (HWND window : {editor, pipHigh, pipLow})
        run(VMK::kTitleBarMessage, reinterpret_cast<INT_PTR>(window), 1, window);
    ASSERT_EQ(panel->placedAt.size(), 3u);
    // An ordinary window puts the panel's right 12 pixels left of the cursor at 2000 and its top 3
    // pixels below it.
    EXPECT_EQ(panel->placedAt[0].x, 2000 - 270 - 12);
    EXPECT_EQ(panel->placedAt[0].y, 1003);
    // The two windows differ from the editor only by class name, and each gets its own vertical
    // placement.
    EXPECT_EQ(panel->placedAt[1].y, 1000 - 158 / 2); // its top above the panel's height
    // The top goes the panel's 158-pixel height plus 3 above the cursor, and after all three
    // requests the last window is the panel's current one.
    EXPECT_EQ(panel->placedAt[2].y, 1000 - 158 - 3);
    EXPECT_EQ(panel->current, pipLow);
    EXPECT_EQ(panel->shows, 3);

    const int hides = panel->hides;
    // Data 0 hides the panel without placing it again.
    run(VMK::kTitleBarMessage, reinterpret_cast<INT_PTR>(editor), 0, editor);
    EXPECT_EQ(panel->hides, hides + 1);
    EXPECT_EQ(panel->placedAt.size(), 3u);
}

TEST_F(SnapDispatcherTest, MonitorsChangedKeepsRenumberedScreensZonesAndForgetsUnpluggedOnes)
{
    const HWND onDell = createWindow({});
    const HWND onAoc = createWindow({RECT{4000, 100, 4400, 400}});
    snap(onDell, 0x102);
    snap(onAoc, 0x201);
    ASSERT_EQ(snapped().size(), 2u);
    const auto identities = windows().screenIdentities();
    EXPECT_EQ(identities.at(1), std::vector<std::wstring>{L"DEL40EE (J42MC774133I)"});

    // The AOC listed first: it is screen 1 now and keeps its zone there.
    displays.setScreens({kAoc, kDell});
    // The screen number in each record follows the screen's new place in the list: the AOC's 0x201
    // becomes 0x101 and the DELL's 0x102 becomes 0x202.
    run(VMK::kMonitorsChangedMessage, 0, 0);
    EXPECT_EQ(snapped().at(onAoc).zoneParameter, 0x101);
    EXPECT_EQ(snapped().at(onDell).zoneParameter, 0x202);

    // Unplugged: its windows are forgotten.
    displays.setScreens({kDell});
    run(VMK::kMonitorsChangedMessage, 0, 0);
    EXPECT_EQ(snapped().count(onAoc), 0u);
    EXPECT_EQ(snapped().at(onDell).zoneParameter, 0x102);

    // A screen shared by two displays lists both.
    VMK::DisplayInfo shared = kDell;
    shared.sharesAdapter = true;
    shared.adapterDisplays = {0x10001, 0x10002};
    displays.setScreens({shared, kAoc});
    run(VMK::kMonitorsChangedMessage, 0, 0);
    EXPECT_EQ(windows().screenIdentities().at(1),
              (std::vector<std::wstring>{L"DEL40EE (J42MC774133I)", L"AOC2270 (ANWG71A000322)"}));
}

TEST_F(SnapDispatcherTest, UndoKeepsTheNewestHundredPlacementsAndAnEmptyStackDoesNothing)
{
    const HWND window = createWindow({});
    const RECT start = windowRect(window);
    run(VMK::kUndoMessage, 0, 0); // nothing to undo
    EXPECT_EQ(edges(windowRect(window)), edges(start));

    // 101 snaps alternating between zones 1 and 2 overflow the hundred-entry undo stack by one, so
    // its oldest entry, the start rectangle, is dropped.
    for (int i = 0; i < 101; ++i)
        snap(window, i % 2 == 0 ? 0x101 : 0x102);
    auto& undo = windows().snapState().undo;
    ASSERT_EQ(undo.size(), 100u);
    // The first placement (from the start rectangle) was dropped; the oldest left came from zone 1.
    EXPECT_EQ(edges(undo.bottom()->rect), (Edges{-7, 0, 1928, 2119}));

    // The last snap (i = 100) went to zone 1 from zone 2, so undo puts the window back in zone 2's
    // rectangle and removes its snap record.
    run(VMK::kUndoMessage, 0, 0);
    EXPECT_EQ(edges(windowRect(window)), (Edges{1914, 0, 3847, 2119}));
    EXPECT_EQ(snapped().count(window), 0u);
    EXPECT_EQ(undo.size(), 99u);
}

TEST_F(SnapDispatcherTest, RecordsWhoseWindowOrZoneIsGoneOnlyHideAndAnnounce)
{
    const HWND window = createWindow({});
    snap(window, 0x101);
    desktop().destroyWindow(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)));
    const int hides = panel->hides;
    // The window is already gone, so this snap changes nothing but still hides the panel and
    // announces.
    snap(window, 0x102);
    snap(createWindow({}), 0x909); // monitor 9 has no zones
    EXPECT_EQ(panel->hides, hides + 2);
    // One event from the real snap and one each from the two that could not place anything.
    EXPECT_EQ(events.snapped().size(), 3u);
    run(VMK::kUndoMessage, 0, 0);
    EXPECT_TRUE(windows().snapState().undo.empty());
    // Numbers outside the table and the heap records of the later parts go without a trace.
    run(0x9000, 0, 0);
    run(0x9028, 0, 0);
    run(VMK::kPreviewDropMessage, 0, reinterpret_cast<INT_PTR>(new VMK::DPDropRect{1, 0, 0, 1, 1}));
    run(VMK::kSaveEditMessage, 0, reinterpret_cast<INT_PTR>(new VMK::DPEditSnapshot()));
    run(VMK::kSnapToDropMessage, 0, reinterpret_cast<INT_PTR>(new VMK::DPDropRect{1, 0, 0, 1, 1}));
}

TEST_F(SnapDispatcherTest, WithoutTheWindowThreadTheOverlayMessagesDoNothingAndSnappingGoesOn)
{
    // The stand-in partition has no window thread to make the overlays on.
    const HWND window = createWindow({});
    // Every overlay message here runs without a window thread, and afterwards neither the preview
    // nor a grid window exists.
    run(VMK::kGridOverlaysMessage, 0, 1);
    run(VMK::kEditGridsMessage, 1, 1);
    run(VMK::kPreviewZoneMessage, reinterpret_cast<INT_PTR>(window), 0x101, window);
    run(VMK::kCloseEditorMessage, 0, 0);
    EXPECT_EQ(VMK::GridOverlays::process().preview(), nullptr);
    EXPECT_EQ(VMK::GridOverlays::process().firstGridWindow(), nullptr);
    snap(window, 0x102);
    EXPECT_EQ(edges(windowRect(window)), (Edges{1914, 0, 3847, 2119}));
}

// A panel whose refresh, the last step of the dispatcher's set-up, waits to be let go.
class HeldPanel : public VMK::SendToPanel {
public:
    // Signals that set-up has reached the panel, then blocks until the test sets release, holding
    // the creation inside the dispatcher.
    void refresh() override
    {
        entered.set_value();
        release.get_future().wait();
    }
    std::promise<void> entered;
    std::promise<void> release;
};

TEST_F(SnapDispatcherTest, TheShutdownsRefusalWaitsForACreationInProgressAndRefusesLaterOnes)
{
    dispatcher.destroy();
    auto held = std::make_unique<HeldPanel>();
    std::future<void> entered = held->entered.get_future();
    // The reference stays valid after held is moved, because moving the unique_ptr does not move
    // the panel it owns.
    std::promise<void>& release = held->release;
    std::future<bool> created =
        std::async(std::launch::async, [&] { return dispatcher.create(partsWith(std::move(held))); });
    entered.wait();
    // The refusal comes while the creation is held inside: it returns only after the release.
    std::atomic<bool> released{false};
    // Returns the flag as read after refuseCreation returns, so it is true only if the refusal
    // waited past the release.
    std::future<bool> refusedAfterRelease = std::async(std::launch::async, [&] {
        dispatcher.refuseCreation();
        return released.load();
    });
    // A refusal that did not wait would have returned by now (this wait only gives it the chance).
    refusedAfterRelease.wait_for(std::chrono::milliseconds(100));
    // Set before the release so that a refusal freed by the release always reads true.
    released = true;
    release.set_value();
    EXPECT_TRUE(created.get());
    EXPECT_TRUE(refusedAfterRelease.get());
    EXPECT_TRUE(dispatcher.exists());

    // Refused from then on: nothing is made, until creations are allowed again.
    dispatcher.destroy();
    // After the refusal every creation fails and no thread is made, until allowCreation lifts it.
    EXPECT_FALSE(dispatcher.create(partsWith(nullptr)));
    EXPECT_EQ(dispatcher.thread(), nullptr);
    EXPECT_FALSE(dispatcher.exists());
    dispatcher.allowCreation();
    EXPECT_TRUE(dispatcher.create(partsWith(nullptr)));
    EXPECT_TRUE(dispatcher.exists());
}

class ListingPartition : public QueueingPartition {
public:
    // Uses the real classification instead of the placement partition's answer, so the list shows
    // what that classification lets through.
    bool isPartitionableWindow(HWND window) override { return VMK::isPartitionable(window); }
};

TEST_F(SnapDispatcherTest, TheWindowListHoldsVisibleTitledWindowsThePartitionOffers)
{
    ListingPartition listing;
    VMK::WindowsMgr mgr(&product, &displays, &listing, &service, nullptr);
    const HWND editor = createWindow({});
    const HWND hidden = createWindow({.visible = false});
    const HWND untitled = createWindow({.title = L""});
    std::map<HWND, std::wstring> windows;
    // Fills the map with each listed window's handle and title; the hidden and the untitled
    // windows are left out.
    mgr.listWindows(windows);
    ASSERT_EQ(windows.count(editor), 1u);
    EXPECT_EQ(windows.at(editor), L"notes.txt - Editor");
    EXPECT_EQ(windows.count(hidden), 0u);
    EXPECT_EQ(windows.count(untitled), 0u);
}

} // namespace
