// The send-to panel through the program's own product on the default machine: a simulated
// program's window dragged by its title bar shows the panel beside the cursor, the cursor over a
// miniature previews its zone, and the release sends the window there; the panel's layered
// picture as the machine recorded it; the live thumbnail beside the panel.
#include "BrandPanelPicture.h"
#include "SnappingFixture.h"

#include <DPThumbnail.h>
#include <GridOverlays.h>
#include <PartitionMessageQueue.h>
#include <SendToPanel.h>

#include <gdiplus.h>

#include <sim/LayeredWindows.h>
#include <sim/Thumbnails.h>

namespace {

using test::edges;
using test::Edges;
using test::waitUntil;

class SendToPanelOnDefaultMachineTest : public test::SnappingFixture {
protected:
    // The program draws with GDI+ from its start (the application starts it).
    void SetUp() override
    {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&gdiplus_, &input, nullptr);
        test::SnappingFixture::SetUp();
    }
    void TearDown() override
    {
        test::SnappingFixture::TearDown();
        Gdiplus::GdiplusShutdown(gdiplus_);
    }
    VMK::SendToPanel& panel() { return dispatcher().windows()->panel(); }
    // The panel's window, once the window thread has made it (a drag waits for it only so long).
    HWND panelWindow()
    {
        HWND made = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            made = onDispatcher([] { return dispatcher().windows()->panel().panelWindow(); });
            return made != nullptr;
        }));
        return made;
    }
    // The cursor moved as the user moves it, and the move told as the application tells it. The
    // dispatcher reads the cursor when it handles the move: the next move waits until it has.
    void moveCursor(HWND window, LONG x, LONG y)
    {
        mouse().moveTo(x, y);
        windowEvent(VMK::kWindowLocationChanged, window);
        queueHandled();
    }
    // Everything queued so far has been handled.
    void queueHandled()
    {
        ASSERT_TRUE(waitUntil([] { return VMK::PartitionMessageQueue::process().pending() == 0; }));
        onDispatcher([] { return 0; });
    }
    void startDrag(HWND window, POINT titleBar)
    {
        mouse().press(sim::MouseButton::Left, titleBar.x, titleBar.y);
        windowEvent(VMK::kMoveSizeStarted, window);
        ASSERT_TRUE(waitUntil([] { return dispatcher().tracker().state() == VMK::DragTracker::kStarted; }));
    }
    // The window, on the AOC, taken by its title bar and pulled left and down until the panel
    // shows; the panel's window.
    HWND dragUntilThePanelShows(HWND window)
    {
        startDrag(window, POINT{4300, 115});
        moveCursor(window, 4250, 300);
        const HWND panelHandle = panelWindow();
        EXPECT_TRUE(waitUntil([&] { return panelHandle != nullptr && IsWindowVisible(panelHandle); }));
        return panelHandle;
    }
    void endDrag(HWND window, POINT at)
    {
        mouse().release(sim::MouseButton::Left, at.x, at.y);
        windowEvent(VMK::kMoveSizeEnded, window);
        ASSERT_TRUE(waitUntil([] { return dispatcher().tracker().state() == VMK::DragTracker::kIdle; }));
        queueHandled();
    }
    // Layout 1 (two columns) on the DELL by the plug-in window's menu command.
    void twoColumnsOnTheDell()
    {
        ASSERT_TRUE(PostMessageW(VMK::DPPluginWindow, WM_COMMAND, 13344, 0));
        ASSERT_TRUE(waitUntil([this] { return partition_->getLayout(1) == 1 && zoneCount(1) == 2; }));
    }
    RECT rectOf(HWND window)
    {
        RECT rect{};
        GetWindowRect(window, &rect);
        return rect;
    }

    ULONG_PTR gdiplus_ = 0;
};

TEST_F(SendToPanelOnDefaultMachineTest, ADragDropsTheWindowOnTheZoneUnderTheCursorInThePanel)
{
    enableSnapping();
    twoColumnsOnTheDell();
    const HWND window = createWindow({RECT{4000, 100, 4600, 500}}); // on the AOC
    const HWND panelHandle = dragUntilThePanelShows(window);
    ASSERT_TRUE(IsWindowVisible(panelHandle));
    // Left of the start (the cursor went left and down), kept inside the AOC's work area.
    EXPECT_TRUE(waitUntil([&] { return edges(rectOf(panelHandle)) == Edges{3883, 0, 4300, 170}; }))
        << edges(rectOf(panelHandle))[0] << "," << edges(rectOf(panelHandle))[1];

    // Moving away downwards: the panel trails its height above the cursor.
    moveCursor(window, 4250, 700);
    EXPECT_TRUE(waitUntil([&] { return rectOf(panelHandle).top == 700 - 170 - 170; }));

    // Onto the DELL's right zone in the panel: its preview shows where the window will go.
    const POINT over = test::overTheDellsRightZone(rectOf(panelHandle));
    moveCursor(window, over.x, over.y);
    HWND preview = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (preview = VMK::GridOverlays::process().preview()) != nullptr; }));
    EXPECT_TRUE(waitUntil([&] {
        return IsWindowVisible(preview) && edges(rectOf(preview)) == Edges{1914, 0, 3847, 2119};
    })) << edges(rectOf(preview))[0];

    // The panel's picture: its constant alpha, the brand's cells and outlines, the dashed line
    // between the DELL's zones, and the highlight over the hovered zone.
    const std::optional<sim::LayeredLook> look = test::pictureWithTheDellsRightZoneLit(panelHandle);
    ASSERT_TRUE(look);
    test::expectTheBrandsPanelPicture(*look);

    const int snapsBefore = snaps_.count;
    endDrag(window, over);
    EXPECT_TRUE(at(window, {1914, 0, 3847, 2119}));
    EXPECT_TRUE(waitUntil([&] { return snaps_.count == snapsBefore + 1; }));
    EXPECT_EQ(snappedZone(window), INT_PTR{0x102});
    EXPECT_TRUE(waitUntil([&] { return !IsWindowVisible(panelHandle) && !IsWindowVisible(preview); }));

    // Dragged away again: its size from before the snap, and dropped outside the panel it is
    // no longer snapped.
    startDrag(window, POINT{2500, 15});
    moveCursor(window, 1500, 900);
    EXPECT_TRUE(waitUntil([&] {
        const RECT rect = rectOf(window);
        return rect.right - rect.left == 600 && rect.bottom - rect.top == 400;
    }));
    endDrag(window, POINT{1500, 900});
    EXPECT_FALSE(snappedZone(window).has_value());
}

// On stepped time, machine time moves on only while every thread waits: what passes between the
// user's act and the screen is what the program waits for on the way (a poll, a timer, a wait
// for another thread), however loaded the host. One frame of a 60 Hz screen is 16.7 ms.
TEST_F(SendToPanelOnDefaultMachineTest, TheHoveredZonesPictureAndTheDropEachReachTheScreenWithinOneFrame)
{
    enableSnapping();
    twoColumnsOnTheDell();
    const HWND window = createWindow({RECT{4000, 100, 4600, 500}});
    const HWND panelHandle = dragUntilThePanelShows(window);
    ASSERT_TRUE(waitUntil([&] { return edges(rectOf(panelHandle)) == Edges{3883, 0, 4300, 170}; }));
    const sim::LayeredWindows& layered = machine().component<sim::LayeredWindows>();
    const size_t picturesBefore = layered.pictureCount(handleOf(panelHandle));
    const POINT over = test::overTheDellsRightZone(rectOf(panelHandle));
    const uint64_t movedAt = clock().nowMs();
    moveCursor(window, over.x, over.y);
    const std::optional<sim::LayeredLook> lit = test::pictureWithTheDellsRightZoneLit(panelHandle);
    ASSERT_TRUE(lit);
    EXPECT_EQ(layered.pictureCount(handleOf(panelHandle)), picturesBefore + 1) << "one redraw for the hover";
    EXPECT_LE(lit->timeMs - movedAt, 16u);

    const int snapsBefore = snaps_.count;
    const uint64_t releasedAt = clock().nowMs();
    endDrag(window, over);
    ASSERT_TRUE(waitUntil([&] { return snaps_.count == snapsBefore + 1; }));
    EXPECT_TRUE(at(window, {1914, 0, 3847, 2119}));
    EXPECT_LE(snaps_.lastAtMs - releasedAt, 16u);
}

TEST_F(SendToPanelOnDefaultMachineTest, AMoveThatNeverShowedThePanelDropsNothingWhereThePanelLastStood)
{
    enableSnapping();
    twoColumnsOnTheDell();
    const HWND window = createWindow({RECT{4000, 100, 4600, 500}});
    // A drag that shows the panel and ends beside it: nothing snapped.
    const HWND panelHandle = dragUntilThePanelShows(window);
    ASSERT_TRUE(IsWindowVisible(panelHandle));
    endDrag(window, POINT{4250, 300});
    ASSERT_TRUE(waitUntil([&] { return !IsWindowVisible(panelHandle); }));
    const RECT last = rectOf(panelHandle);
    const Edges before = edges(rectOf(window));
    const int snapsBefore = snaps_.count;

    // A move chosen from the window menu that ends before the window moved, the cursor then
    // over the DELL's right zone where the hidden panel last stood.
    GetAsyncKeyState(VK_LBUTTON); // no press since this query
    desktop().startMoveSizeWithoutButton(handleOf(window));
    windowEvent(VMK::kMoveSizeStarted, window);
    ASSERT_TRUE(waitUntil([] { return dispatcher().tracker().state() == VMK::DragTracker::kStarted; }));
    desktop().endMoveSize(handleOf(window));
    windowEvent(VMK::kMoveSizeEnded, window);
    const POINT over = test::overTheDellsRightZone(last);
    mouse().moveTo(over.x, over.y);
    ASSERT_TRUE(waitUntil([] { return dispatcher().tracker().state() == VMK::DragTracker::kIdle; }));
    queueHandled();
    EXPECT_EQ(edges(rectOf(window)), before);
    EXPECT_EQ(snaps_.count, snapsBefore);
    EXPECT_FALSE(snappedZone(window).has_value());
}

TEST_F(SendToPanelOnDefaultMachineTest, AWindowGoneDuringTheDragIsDroppedNowhereAndThePanelAndPreviewHide)
{
    enableSnapping();
    twoColumnsOnTheDell();
    const HWND window = createWindow({RECT{4000, 100, 4600, 500}});
    const HWND panelHandle = dragUntilThePanelShows(window);
    ASSERT_TRUE(IsWindowVisible(panelHandle));
    const POINT over = test::overTheDellsRightZone(rectOf(panelHandle));
    moveCursor(window, over.x, over.y);
    HWND preview = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        preview = VMK::GridOverlays::process().preview();
        return preview != nullptr && IsWindowVisible(preview);
    }));

    // Its program closes it while the cursor stays over the zone; the drag still ends there.
    desktop().destroyWindow(handleOf(window));
    const int snapsBefore = snaps_.count;
    endDrag(window, over);
    EXPECT_TRUE(waitUntil([&] { return !IsWindowVisible(panelHandle) && !IsWindowVisible(preview); }));
    EXPECT_EQ(snaps_.count, snapsBefore);
    EXPECT_FALSE(snappedZone(window).has_value());
}

// The base class with the panel on top of the monitor and the live thumbnail.
class ThumbnailPartition : public VMK::DesktopPartitonPlugin {
public:
    using VMK::DesktopPartitonPlugin::DesktopPartitonPlugin;
    unsigned getFeatureFlags(int) override { return 0x400 | 0x80; }
};

class SendToPanelThumbnailTest : public SendToPanelOnDefaultMachineTest {
protected:
    VMK::ProductBuilders builders() override
    {
        VMK::ProductBuilders made = VMK::productBuilders();
        made.plugins[VMK::kPartitionPluginId] = VMK::pluginBuilderOf<ThumbnailPartition>();
        return made;
    }
};

TEST_F(SendToPanelThumbnailTest, TheDraggedWindowsPictureLiesBehindThePanelBesideTheFirstContent)
{
    enableSnapping();
    const HWND window = createWindow({RECT{300, 300, 900, 700}});
    startDrag(window, POINT{600, 315});
    moveCursor(window, 700, 400);
    const HWND panelHandle = panelWindow();
    ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(panelHandle) != FALSE; }));
    // Two monitors in a row: 616 x 220, centred at the top of the DELL's work area.
    const Edges panelEdges{1920 - 308, 8, 1920 + 308, 228};
    EXPECT_TRUE(waitUntil([&] { return edges(rectOf(panelHandle)) == panelEdges; }));
    VMK::DPThumbnail* thumbnail = VMK::DPThumbnail::process();
    ASSERT_NE(thumbnail, nullptr);
    const HWND picture = thumbnail->window();
    // 60 pixels right of the inset, the first slot's content size (268 x 156 less 8 a side).
    const Edges expected{panelEdges[0] + 68, panelEdges[1] + 8, panelEdges[0] + 68 + 252, panelEdges[1] + 8 + 140};
    // Each follow step raises the panel first and puts the picture back behind it after: the
    // two are awaited together.
    EXPECT_TRUE(waitUntil([&] {
        return edges(rectOf(picture)) == expected && IsWindowVisible(picture) &&
               GetWindow(panelHandle, GW_HWNDNEXT) == picture;
    })) << GetWindow(panelHandle, GW_HWNDNEXT) << " " << picture;

    moveCursor(window, 760, 420);
    auto& thumbnails = machine().component<sim::Thumbnails>();
    ASSERT_TRUE(waitUntil([&] {
        const auto made = thumbnails.registered();
        return made.size() == 1 && made[0].updates >= 2;
    }));
    const sim::Thumbnail shown = thumbnails.registered()[0];
    EXPECT_EQ(shown.destination, handleOf(picture));
    EXPECT_EQ(shown.source, handleOf(window));
    ASSERT_TRUE(shown.destinationRect);
    EXPECT_EQ(shown.destinationRect->width(), 252);
    EXPECT_EQ(shown.destinationRect->height(), 140);
    EXPECT_TRUE(shown.visible);
    EXPECT_FALSE(shown.sourceClientAreaOnly);
    EXPECT_EQ(shown.opacity, 255);

    endDrag(window, POINT{760, 420});
    EXPECT_TRUE(waitUntil([&] { return !IsWindowVisible(picture) && !IsWindowVisible(panelHandle); }));
}

TEST_F(SendToPanelOnDefaultMachineTest, AThumbnailRegistersOnceForASourceAndReportsAFailedRegistration)
{
    // The picture goes into a window of this program.
    const HWND destination =
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(destination, nullptr);
    const HWND source = createWindow({RECT{400, 0, 800, 300}});
    auto& thumbnails = machine().component<sim::Thumbnails>();
    {
        VMK::DwmThumbnail thumbnail;
        thumbnail.setDestination(destination);
        EXPECT_EQ(thumbnail.update(destination, RECT{0, 0, 10, 10}), 1); // itself: nothing
        EXPECT_TRUE(thumbnails.registered().empty());
        EXPECT_EQ(thumbnail.update(source, RECT{0, 0, 100, 50}), S_OK);
        EXPECT_EQ(thumbnail.update(source, RECT{0, 0, 120, 60}), S_OK);
        ASSERT_EQ(thumbnails.registered().size(), 1u);
        EXPECT_EQ(thumbnails.registered()[0].destinationRect->width(), 120);
    }
    EXPECT_TRUE(thumbnails.registered().empty()); // unregistered with the object

    const HWND other = createWindow({RECT{400, 400, 800, 700}});
    thumbnails.failRegistrations(static_cast<int32_t>(0x80263001));
    VMK::DwmThumbnail failing;
    failing.setDestination(destination);
    EXPECT_EQ(failing.update(other, RECT{0, 0, 100, 50}), static_cast<HRESULT>(0x80263001));
    EXPECT_TRUE(thumbnails.registered().empty());
    thumbnails.failRegistrations(0);
    DestroyWindow(destination);
}

} // namespace

namespace {

// The partition's base class: regions, layout steps, trailing, monitor frames and zone bands.
class SendToPanelBaseClassTest : public SendToPanelOnDefaultMachineTest {
protected:
    VMK::ProductBuilders builders() override
    {
        VMK::ProductBuilders made = VMK::productBuilders();
        made.plugins[VMK::kPartitionPluginId] = VMK::pluginBuilderOf<VMK::DesktopPartitonPlugin>();
        return made;
    }
    // Drags the window from the AOC until the panel shows (616 x 220 at the AOC's top-left) and
    // moves the cursor along the points, given in panel coordinates.
    RECT dragOverThePanel(HWND window, std::initializer_list<POINT> path)
    {
        const HWND panelHandle = dragUntilThePanelShows(window);
        EXPECT_TRUE(waitUntil([&] { return edges(rectOf(panelHandle)) == Edges{3840, 0, 4456, 220}; }));
        const RECT panel = rectOf(panelHandle);
        for (POINT p : path)
            moveCursor(window, panel.left + p.x, panel.top + p.y);
        return panel;
    }
    size_t undoEntries()
    {
        return onDispatcher([] { return dispatcher().windows()->snapState().undo.size(); });
    }
    bool panelHidden()
    {
        const HWND panelHandle = panelWindow();
        return waitUntil([&] { return !IsWindowVisible(panelHandle); });
    }
};

TEST_F(SendToPanelBaseClassTest, AReleaseOnTheLeftBandOfAMonitorsFramePlacesTheWindowOnItsLeftHalf)
{
    ASSERT_EQ(partition_->getFeatureFlags(0), 0x1Fu);
    enableSnapping();
    twoColumnsOnTheDell();
    const HWND window = createWindow({RECT{4000, 100, 4600, 500}});
    const size_t undoBefore = undoEntries();
    // The DELL's frame starts at panel x 25: its left band is 15 pixels wide.
    const RECT panel = dragOverThePanel(window, {POINT{28, 100}});
    endDrag(window, POINT{panel.left + 28, panel.top + 100});
    EXPECT_TRUE(at(window, {0, 0, 1920, 2112}));
    EXPECT_FALSE(snappedZone(window).has_value());
    EXPECT_EQ(undoEntries(), undoBefore);
    EXPECT_TRUE(panelHidden());
    EXPECT_TRUE(waitUntil([] {
        const HWND preview = VMK::GridOverlays::process().preview();
        return preview == nullptr || !IsWindowVisible(preview);
    }));
}

TEST_F(SendToPanelBaseClassTest, AReleaseOnASpanOfTwoZonesMakesItACustomZoneAndSnapsTheWindowThere)
{
    enableSnapping();
    twoColumnsOnTheDell();
    const HWND window = createWindow({RECT{4000, 100, 4600, 500}});
    // The DELL's left zone (panel x 40 to 166), then its right band, beside the right zone.
    const RECT panel = dragOverThePanel(window, {POINT{100, 110}, POINT{164, 110}});
    endDrag(window, POINT{panel.left + 164, panel.top + 110});
    EXPECT_TRUE(waitUntil([this] { return partition_->getLayout(1) == 9; }));
    const std::optional<INT_PTR> zone = snappedZone(window);
    ASSERT_TRUE(zone.has_value());
    EXPECT_EQ(VMK::monitorOfZone(*zone), 1);
    EXPECT_FALSE(IsZoomed(window));
    // The span of both columns: the whole work area, with the window's invisible borders.
    EXPECT_TRUE(at(window, {-7, 0, 3847, 2119})) << edges(rectOf(window))[0] << "," << edges(rectOf(window))[2];
    EXPECT_TRUE(panelHidden());
}

TEST_F(SendToPanelBaseClassTest, ATitleBarClickWhereThePanelLastDroppedChangesNoLayout)
{
    enableSnapping();
    twoColumnsOnTheDell();
    const HWND window = createWindow({RECT{4000, 100, 4600, 500}});
    // Into the DELL's right zone by its left fifth, then its top fifth: the top half.
    const RECT panel = dragOverThePanel(window, {POINT{200, 110}, POINT{202, 110}, POINT{230, 45}});
    const POINT drop{panel.left + 230, panel.top + 45};
    endDrag(window, drop);
    ASSERT_TRUE(waitUntil([&] { return snaps_.count == 1; }));
    const int layout = partition_->getLayout(1);
    VMK::ZoneList custom;
    partition_->getCustomZones(1, custom);

    // Another window whose title bar lies under the cursor: a press and release there.
    const HWND other = createWindow({RECT{drop.x - 100, drop.y - 15, drop.x + 300, drop.y + 285}});
    mouse().press(sim::MouseButton::Left, drop.x, drop.y);
    windowEvent(VMK::kMoveSizeStarted, other);
    ASSERT_TRUE(waitUntil([] { return dispatcher().tracker().state() == VMK::DragTracker::kStarted; }));
    mouse().release(sim::MouseButton::Left, drop.x, drop.y);
    windowEvent(VMK::kMoveSizeEnded, other);
    mouse().moveTo(drop.x + 1, drop.y);
    ASSERT_TRUE(waitUntil([] { return dispatcher().tracker().state() == VMK::DragTracker::kIdle; }));
    queueHandled();
    EXPECT_EQ(partition_->getLayout(1), layout);
    VMK::ZoneList after;
    partition_->getCustomZones(1, after);
    EXPECT_EQ(after, custom);
    EXPECT_EQ(snaps_.count, 1);
}

} // namespace
