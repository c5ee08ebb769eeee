// The grid overlays, the snap preview and the layouts a snap makes, through the program's own
// product on the default machine with the partition's base class (feature flags 0x1F): the
// real displays plug-in, the companion-service client without its service, and simulated
// programs' windows.
#include "PlacementFixture.h"

#include "support/StandInApp.h"
#include "support/WaitUntil.h"

#include <DPDropRect.h>
#include <DPMsgDispatcher.h>
#include <DesktopPartitonPlugin.h>
#include <EmptyJob.h>
#include <GridOverlays.h>
#include <PartitionJob.h>
#include <PartitionMessageQueue.h>
#include <PartitionServices.h>
#include <Product.h>
#include <ProductBuilders.h>
#include <WindowsMgr.h>

#include <sim/LayeredWindows.h>
#include <sim/MousePointer.h>
#include <sim/WindowSurfaces.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using test::edges;
using test::Edges;
using test::waitUntil;

// Opaque grey and white with alpha in the top byte, as the simulated surfaces report pixels.
constexpr uint32_t kGrey = 0xFF808080;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// What the editor's message handling receives while editing: the commands by window.
struct EditorCommand {
    // The grid window the command was sent to.
    HWND window;
    // The whole wParam, not split into identifier and notification code.
    WPARAM command;
    LPARAM argument;
};
// recordingEditor runs on the window thread while the test thread reads, so both go through this
// lock.
std::mutex g_editorMutex;
std::vector<EditorCommand> g_editorCommands;

// WM_COMMAND is recorded and answered 0 without reaching the editor, so commands take no effect;
// every other message gets default handling.
LRESULT CALLBACK recordingEditor(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        std::lock_guard<std::mutex> lock(g_editorMutex);
        g_editorCommands.push_back({window, wParam, lParam});
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Returns a copy taken under the lock, so a caller never walks the vector while the window thread
// appends.
std::vector<EditorCommand> editorCommands()
{
    std::lock_guard<std::mutex> lock(g_editorMutex);
    return g_editorCommands;
}

class GridOverlaysOnDefaultMachineTest : public test::PlacementTest {
protected:
    void SetUp() override
    {
        // Stepped: the displays plug-in's reads of the monitors at the start and the partition's
        // waits at its stop pass at once.
        clock().setStepped(true);
        // The default builders, with only the partition slot swapped for the base class.
        VMK::ProductBuilders builders = VMK::productBuilders();
        builders.plugins[VMK::kPartitionPluginId] = VMK::pluginBuilderOf<VMK::DesktopPartitonPlugin>();
        product_ = std::make_unique<VMK::Product>(&app_, nullptr, std::move(builders));
        product_->start();
        partition_ = dynamic_cast<VMK::DesktopPartitonPlugin*>(product_->getPlugin(VMK::kPartitionPluginId));
        ASSERT_NE(partition_, nullptr);
        // Start-up goes on in other threads, so this waits for the plugin to be running, its
        // window made and the dispatcher present.
        ASSERT_TRUE(waitUntil([this] {
            return partition_->getState() == VMK::kPluginRunning && VMK::DPPluginWindow != nullptr &&
                   VMK::DPMsgDispatcher::process().exists();
        }));
        ASSERT_EQ(partition_->getFeatureFlags(0), 0x1Fu);
    }
    // Stops the product after each test, so the next SetUp builds a fresh one.
    void TearDown() override { product_->stop(); }

    static VMK::WindowsMgr& windows() { return *VMK::DPMsgDispatcher::process().windows(); }
    static VMK::GridOverlays& overlays() { return VMK::GridOverlays::process(); }
    sim::MousePointer& mouse() { return machine().component<sim::MousePointer>(); }
    // The simulated components key windows by a 32-bit handle, the low 32 bits of the pointer.
    static uint32_t handleOf(HWND window) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)); }
    // Everything queued so far has been handled.
    static bool idle()
    {
        // Queues a marker and checks nothing is pending; inside waitUntil it is retried, adding a
        // marker each time, until a check finds the queue empty.
        VMK::queuePartitionMessage(VMK::kDispatcherReadyMessage, 0, 0, nullptr);
        return VMK::PartitionMessageQueue::process().pending() == 0;
    }
    // What the dispatcher gave the window thread so far has been done.
    void windowThreadDone()
    {
        std::shared_ptr<VMK::IVMKJob> job = std::make_shared<VMK::EmptyJob>(0);
        std::shared_ptr<VMK::WorkOperation> token;
        // An empty job is posted and the token from postJob2 is waited on; the ASSERT stops before
        // the wait if posting fails.
        ASSERT_TRUE(partition_->postJob2(&job, &token, VMK::IVMKThread::kPostPriority));
        token->wait(-1);
    }
    void applyLayout(int monitor, int layout, size_t zones)
    {
        partition_->setLayout(monitor, layout);
        // The zone list holds one record more than the layout's zones, hence zones + 1.
        ASSERT_TRUE(waitUntil([&] { return windows().zones().zones(monitor).size() == zones + 1; }));
    }
    bool visible(HWND window) { return IsWindowVisible(window) != FALSE; }
    Edges previewEdges()
    {
        const HWND preview = overlays().preview();
        // Empty edges while no preview exists, so comparisons fail and waits go on until it
        // appears.
        return preview != nullptr ? edges(windowRect(preview)) : Edges{};
    }

    test::StandInApp app_;
    std::unique_ptr<VMK::Product> product_;
    // Points into the product, which owns the plugin.
    VMK::DesktopPartitonPlugin* partition_ = nullptr;
};

TEST_F(GridOverlaysOnDefaultMachineTest, ShownGridsCoverEachWorkAreaWithTheZonesOutlined)
{
    // Layout 1 with 2 zones on the DELL, layout 4 with 4 zones on the AOC.
    applyLayout(1, 1, 2);
    applyLayout(2, 4, 4);
    mouse().moveTo(4500, 300); // on the AOC
    partition_->showGrids();
    ASSERT_TRUE(waitUntil([] { return overlays().gridWindowOf(2) != nullptr; }));
    const HWND dell = overlays().gridWindowOf(1);
    const HWND aoc = overlays().gridWindowOf(2);
    ASSERT_TRUE(waitUntil([&] { return visible(dell) && visible(aoc) && idle(); }));
    // Each grid covers its monitor's work area exactly.
    EXPECT_EQ(edges(windowRect(dell)), (Edges{0, 0, 3840, 2112}));
    EXPECT_EQ(edges(windowRect(aoc)), (Edges{3840, 0, 5760, 1080}));
    EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == aoc; })); // only the grid under the cursor

    auto& layered = machine().component<sim::LayeredWindows>();
    auto& surfaces = machine().component<sim::WindowSurfaces>();
    for (const auto& [monitor, grid] : {std::pair{1, dell}, std::pair{2, aoc}}) {
        EXPECT_TRUE(GetWindowLongW(grid, GWL_EXSTYLE) & WS_EX_TOPMOST) << monitor;
        const auto looks = layered.looksOf(handleOf(grid));
        ASSERT_FALSE(looks.empty()) << monitor;
        EXPECT_EQ(looks.back().kind, sim::LayeredLook::Kind::Attributes);
        // The last look set is a constant alpha of 91 out of 255 for the whole window.
        EXPECT_EQ(looks.back().constantAlpha, 91);
        EXPECT_EQ(looks.back().flags, static_cast<uint32_t>(LWA_ALPHA));

        // The probes that do not hold: every zone's outline grey at the middle of each edge,
        // white inside.
        const auto misses = [&, monitor = monitor, grid = grid] {
            std::vector<std::string> missed;
            const auto surface = surfaces.surface(handleOf(grid));
            RECT work{};
            // A missing surface or work area is reported as a single miss, so the wait retries.
            if (!surface || !windows().zones().getWorkArea(monitor, work))
                return std::vector<std::string>{"no surface"};
            for (const VMK::ZoneRecord& record : windows().zones().zones(monitor)) {
                // Zones are in screen coordinates; subtracting the work area's origin gives
                // surface pixels, so an AOC zone starting at 3840 starts at pixel 0.
                const RECT z{record.zone.left - work.left, record.zone.top - work.top, record.zone.right - work.left,
                             record.zone.bottom - work.top};
                const LONG midX = (z.left + z.right) / 2;
                const LONG midY = (z.top + z.bottom) / 2;
                const std::string zone = std::to_string(record.zoneId & 0xFF);
                if (surface->pixel(z.left, midY) != kGrey)
                    missed.push_back(zone + " left");
                // right - 1 and bottom - 1 put the probe on the last column and row inside the
                // zone.
                if (surface->pixel(z.right - 1, midY) != kGrey)
                    missed.push_back(zone + " right");
                if (surface->pixel(midX, z.top) != kGrey)
                    missed.push_back(zone + " top");
                if (surface->pixel(midX, z.bottom - 1) != kGrey)
                    missed.push_back(zone + " bottom");
                // The record whose low byte is 0 gets no inside probe; its inside is checked only
                // through the other zones.
                if ((record.zoneId & 0xFF) != 0 &&
                    surface->pixel(z.left + (z.right - z.left) / 4, z.top + (z.bottom - z.top) / 4) != kWhite)
                    missed.push_back(zone + " inside");
            }
            return missed;
        };
        // misses() is called again for the message, listing the probes still failing.
        EXPECT_TRUE(waitUntil([&] { return misses().empty(); })) << monitor << ": " << testing::PrintToString(misses());
    }

    // A click on one grid hides every grid.
    mouse().press(sim::MouseButton::Left, 1000, 1000);
    mouse().release(sim::MouseButton::Left, 1000, 1000);
    EXPECT_TRUE(waitUntil([&] { return !visible(dell) && !visible(aoc); }));

    // Shown again with the cursor on the DELL, whose grid is shown first: it stays in front.
    partition_->showGrids();
    ASSERT_TRUE(waitUntil([&] { return visible(dell) && visible(aoc) && idle(); }));
    // idle() covers only the dispatcher's queue; the foreground change is also waited for on the
    // window thread.
    windowThreadDone();
    EXPECT_EQ(GetForegroundWindow(), dell);
}

TEST_F(GridOverlaysOnDefaultMachineTest, GridsAskedForWhileTheWindowThreadIsBusyShowOnceItMakesThem)
{
    applyLayout(2, 4, 4);
    // The window thread is busy past the second the dispatcher waits for the grid windows.
    const HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::shared_ptr<VMK::IVMKJob> busy =
        std::make_shared<VMK::CallJob>([release] { WaitForSingleObject(release, INFINITE); });
    ASSERT_TRUE(partition_->postJob2(&busy, nullptr, VMK::IVMKThread::kPostPriority));
    partition_->showGrids();
    // The dispatcher must drain its queue despite the grids not being made.
    ASSERT_TRUE(waitUntil([] { return idle(); })) << "the dispatcher gave up waiting and went on";
    // Unblocked, the window thread makes the AOC's grid, which must then show.
    SetEvent(release);
    EXPECT_TRUE(waitUntil([this] {
        const HWND aoc = overlays().gridWindowOf(2);
        return aoc != nullptr && visible(aoc);
    }));
    CloseHandle(release);
}

TEST_F(GridOverlaysOnDefaultMachineTest, ThePreviewTakesTheDraggedWindowsFrame)
{
    const HWND window = createWindow({});
    // Layout 0 on the DELL is the precondition for the expected left half.
    ASSERT_EQ(partition_->getLayout(1), 0);
    // Layout 0 with flags byte 3: the left half of the DELL, {0, 0, 1920, 2112}, with the
    // window's invisible borders at 96 DPI.
    VMK::queuePartitionMessage(VMK::kPreviewZoneMessage, reinterpret_cast<INT_PTR>(window),
                               VMK::zoneParameter(1, 1, 3), window);
    // Another thread may see the preview moved before it is shown: both are awaited together.
    ASSERT_TRUE(waitUntil([&] { return previewEdges() == Edges{-7, 0, 1928, 2119} && visible(overlays().preview()); }))
        << previewEdges()[0] << " visible " << (overlays().preview() != nullptr && visible(overlays().preview()));

    // Fractions: the preview lies directly behind the dragged window.
    const HWND dragged = createWindow({});
    VMK::queuePartitionMessage(VMK::kPreviewDropMessage, reinterpret_cast<INT_PTR>(dragged),
                               reinterpret_cast<INT_PTR>(new VMK::DPDropRect{2, 0.5f, 0.0f, 0.5f, 1.0f}), dragged);
    const auto previewBehindDragged = [&] {
        const std::vector<uint32_t> order = desktop().topLevelWindows();
        const auto dragging = std::find(order.begin(), order.end(), handleOf(dragged));
        // The preview must be the entry right after the dragged window in the desktop's top-level
        // order.
        return dragging != order.end() && dragging + 1 != order.end() && *(dragging + 1) == handleOf(overlays().preview());
    };
    EXPECT_TRUE(waitUntil([&] {
        return previewEdges() == Edges{4793, 0, 5767, 1087} && visible(overlays().preview()) && previewBehindDragged();
    }))
        << previewEdges()[0];

    // Gone: the preview hides.
    desktop().destroyWindow(handleOf(dragged));
    VMK::queuePartitionMessage(VMK::kPreviewDropMessage, reinterpret_cast<INT_PTR>(dragged),
                               reinterpret_cast<INT_PTR>(new VMK::DPDropRect{2, 0.0f, 0.0f, 0.5f, 1.0f}), dragged);
    EXPECT_TRUE(waitUntil([&] { return !visible(overlays().preview()); }));
}

TEST_F(GridOverlaysOnDefaultMachineTest, TheEditorOpensOnTheFirstGridAndClosesThroughIt)
{
    // The grids' editor handling is replaced by the recorder, so the editor's commands can be read
    // here.
    overlays().setEditorProcedure(recordingEditor);
    partition_->editGrids(1);
    ASSERT_TRUE(waitUntil([] { return overlays().editing() && !editorCommands().empty(); }));
    std::vector<HWND> grids;
    for (int monitor = 1; monitor <= VMK::GridOverlays::kGridWindows; ++monitor)
        grids.push_back(overlays().gridWindowOf(monitor));
    // The first grid window is the one with the lowest handle among all monitors' grids.
    const HWND first = *std::min_element(grids.begin(), grids.end());
    ASSERT_EQ(overlays().firstGridWindow(), first);
    EXPECT_EQ(editorCommands().front().window, first);
    EXPECT_EQ(editorCommands().front().command, 107u); // the instructions, for monitor 1
    EXPECT_EQ(editorCommands().front().argument, 1);

    VMK::queuePartitionMessage(VMK::kCloseEditorMessage, 0, 0, nullptr);
    // Closing sends one more command, 101, to the same first grid.
    ASSERT_TRUE(waitUntil([] { return editorCommands().size() == 2; }));
    EXPECT_EQ(editorCommands().back().window, first);
    EXPECT_EQ(editorCommands().back().command, 101u);

    // Closed: the grids hidden, edit mode off; 0x9027 then posts nothing.
    VMK::queuePartitionMessage(VMK::kGridOverlaysMessage, 0, 0, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !overlays().editing() && !visible(overlays().gridWindowOf(1)) && idle(); }));
    VMK::queuePartitionMessage(VMK::kCloseEditorMessage, 0, 0, nullptr);
    ASSERT_TRUE(waitUntil([] { return idle(); }));
    // Real time for a late command to arrive before counting.
    Sleep(200);
    EXPECT_EQ(editorCommands().size(), 2u);
    // Cleared so the recorder does not outlast this test.
    overlays().setEditorProcedure(nullptr);
}

TEST_F(GridOverlaysOnDefaultMachineTest, ASnapIntoAHalfRecordsTheZoneTheWindowWasPutIn)
{
    // Layout 3 has no finer fixed layout: the top half of zone 2 becomes a custom zone.
    applyLayout(1, 3, 3);
    const HWND window = createWindow({});
    // Zone 2 of layout 3 spans x 1281..2561; the window gets its top half.
    partition_->snapWindow(1, 2, 1, window, 0);
    ASSERT_TRUE(waitUntil([&] { return edges(windowRect(window)) == Edges{1274, 0, 2569, 1064} && idle(); }))
        << edges(windowRect(window))[2];
    // The split leaves the monitor on custom layout 9.
    EXPECT_EQ(partition_->getLayout(1), 9);
    const auto& snapped = windows().snapState().snapped;
    ASSERT_EQ(snapped.count(window), 1u);
    const INT_PTR recorded = snapped.at(window).zoneParameter;
    EXPECT_EQ(recorded, 0x101);
    RECT zone{};
    // The recorded parameter must still resolve to a zone, the top half.
    ASSERT_NE(windows().zones().getZoneRect(recorded, zone), 0);
    EXPECT_EQ(edges(zone), (Edges{1281, 0, 2561, 1056}));

    // A re-snap keeps it where it is.
    VMK::queuePartitionMessage(VMK::kResnapMessage, 1, 0, nullptr);
    ASSERT_TRUE(waitUntil([] { return idle(); }));
    EXPECT_EQ(edges(windowRect(window)), (Edges{1274, 0, 2569, 1064}));
}

TEST_F(GridOverlaysOnDefaultMachineTest, AFractionSnapRecordsTheCarvedZoneAsPlaced)
{
    applyLayout(1, 1, 2);
    const HWND window = createWindow({});
    // {64, 100, 1000, 1000} comes back from the fraction round trip as {63, 100, 999, 1000}.
    VMK::queuePartitionMessage(
        VMK::kSnapToDropMessage, reinterpret_cast<INT_PTR>(window),
        reinterpret_cast<INT_PTR>(new VMK::DPDropRect{1, 64.0f / 3840, 100.0f / 2112, 936.0f / 3840, 900.0f / 2112}),
        window);
    // Window {56, 100, 1007, 1008}: the carved zone {63, 100, 999, 1000} widened 7 left, 8 right,
    // 8 below.
    ASSERT_TRUE(waitUntil([&] { return edges(windowRect(window)) == Edges{56, 100, 1007, 1008} && idle(); }))
        << edges(windowRect(window))[0];
    const auto& snapped = windows().snapState().snapped;
    ASSERT_EQ(snapped.count(window), 1u);
    RECT zone{};
    ASSERT_NE(windows().zones().getZoneRect(snapped.at(window).zoneParameter, zone), 0);
    EXPECT_EQ(edges(zone), (Edges{63, 100, 999, 1000}));
    EXPECT_EQ(snapped.at(window).zoneParameter, 0x101);
}

TEST_F(GridOverlaysOnDefaultMachineTest, LayoutsChangeWhileTheGridsRepaint)
{
    partition_->showGrids();
    ASSERT_TRUE(waitUntil([] { return overlays().gridWindowOf(1) != nullptr && idle(); }));
    const HWND dell = overlays().gridWindowOf(1);
    ASSERT_TRUE(waitUntil([&] { return visible(dell); }));
    for (int round = 0; round < 20; ++round) {
        // Layouts cycle 1..8 twenty times, each change followed by a repaint request, so zone
        // changes and painting overlap.
        partition_->setLayout(1, 1 + round % 8);
        InvalidateRect(dell, nullptr, TRUE);
    }
    ASSERT_TRUE(waitUntil([] { return idle(); }));
    // The last round is 19, so the layout left is 1 + 19 % 8 = 4.
    EXPECT_EQ(partition_->getLayout(1), 1 + 19 % 8);
}

} // namespace
