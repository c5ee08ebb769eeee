// Snapping by dragging through the program itself on the default machine: the program started
// hidden as at sign-in, the partition switched on and a layout set by the tray's partition
// commands, and a simulated program's window dragged by its title bar by the user's mouse, the
// drag reaching the program through its WinEvent hooks.
#include "BrandPanelPicture.h"
#include "DispatcherReads.h"
#include "PlacementFixture.h"

#include "support/RunningInstance.h"
#include "support/SnapNotices.h"
#include "support/WaitUntil.h"

#include <DPMsgDispatcher.h>
#include <DPSync.h>
#include <GridOverlays.h>
#include <IDesktopPartition.h>
#include <IEvent.h>
#include <IExecute.h>
#include <IPlugin.h>
#include <PartitionAccess.h>
#include <PartitionServices.h>
#include <ProductBrandDisplays.h>
#include <ProductBuilders.h>

#include <sim/MousePointer.h>

#include <memory>

namespace {

using test::edges;
using test::Edges;
using test::waitUntil;

// The tray's partition items as the menu's choice sends them to the hidden main window.
constexpr WPARAM kEnablePartition = 13618;
constexpr WPARAM kTwoColumnsOnTheFirstMonitor = 13344;

class SendToPanelThroughProgramTest : public test::PlacementTest {
protected:
    void SetUp() override
    {
        // Stepped, so that no wait of the program runs out while a loaded host has not yet run
        // the thread it waits for.
        clock().setStepped(true);
        instance_ = std::make_unique<test::RunningInstance>(L"startup_folder", &displays_, VMK::productBuilders());
        ASSERT_TRUE(instance_->waitUntilRunning());
        product_ = instance_->app()->product();
        ASSERT_NE(product_, nullptr);
        ASSERT_TRUE(waitUntil(
            [] {
                return VMK::partitionInterface() != nullptr && VMK::DPPluginWindow != nullptr &&
                       VMK::DPMsgDispatcher::process().exists();
            },
            30000));
        product_->addListener(VMK::kDataEventKind, VMK::kPartitionPluginId, static_cast<VMK::IDataEvent*>(&snaps_));
    }
    void TearDown() override
    {
        if (product_ != nullptr)
            product_->removeListener(VMK::kDataEventKind, VMK::kPartitionPluginId,
                                     static_cast<VMK::IDataEvent*>(&snaps_));
        instance_.reset();
    }

    // The user lets go a moment after the last move: the program takes a move or resize shorter
    // than 100 ms for a click.
    void releaseAfterAMoment(POINT at)
    {
        Sleep(300);
        mouse().release(sim::MouseButton::Left, at.x, at.y);
    }
    void trayCommand(WPARAM command) { ASSERT_TRUE(PostMessageW(instance_->window(), WM_COMMAND, command, 0)); }
    VMK::IExecute& execute() { return *dynamic_cast<VMK::IExecute*>(product_); }
    sim::MousePointer& mouse() { return machine().component<sim::MousePointer>(); }
    static int dragState() { return VMK::DPMsgDispatcher::process().tracker().state(); }
    static HWND panelWindow() { return FindWindowW(nullptr, L"vmk_SendTo_Panel_Window"); }
    static bool panelShown()
    {
        const HWND panel = panelWindow();
        return panel != nullptr && IsWindowVisible(panel);
    }
    static bool previewShown()
    {
        const HWND preview = VMK::GridOverlays::process().preview();
        return preview != nullptr && IsWindowVisible(preview);
    }
    bool panelAt(const Edges& expected)
    {
        return waitUntil([&] { return panelShown() && edges(windowRect(panelWindow())) == expected; });
    }

    test::SnapNotices snaps_;
    VMK::ProductBrandDisplays displays_;
    std::unique_ptr<test::RunningInstance> instance_;
    VMK::IProduct* product_ = nullptr;
};

TEST_F(SendToPanelThroughProgramTest, TheTraysCommandsAndADragByTheTitleBarSnapAWindowOnTheOtherMonitor)
{
    VMK::IDesktopPartition* partition = VMK::partitionInterface();
    trayCommand(kEnablePartition);
    ASSERT_TRUE(waitUntil([partition] { return partition->isEnabled() && VMK::isPartitionOwner(); }));
    trayCommand(kTwoColumnsOnTheFirstMonitor);
    ASSERT_TRUE(waitUntil(
        [&] { return partition->getLayout(1) == 1 && test::zoneCountOnDispatcher(execute(), 1) == 2; }));

    // A window on the AOC taken by its title bar and pulled left and down.
    const HWND window = createWindow({RECT{4000, 100, 4600, 500}});
    mouse().press(sim::MouseButton::Left, 4300, 115);
    ASSERT_TRUE(waitUntil([] { return dragState() == VMK::DragTracker::kStarted; }));
    mouse().moveTo(4250, 300);
    // The panel beside the start, on the side the cursor heads to, kept inside the AOC's work
    // area; then trailing its height above the cursor moving down.
    EXPECT_TRUE(panelAt({3883, 0, 4300, 170})) << edges(windowRect(panelWindow()))[0];
    mouse().moveTo(4250, 700);
    EXPECT_TRUE(panelAt({3883, 700 - 170 - 170, 4300, 700 - 170}));

    // Onto the DELL's right zone in the panel, wherever the panel stands now.
    const POINT over = test::overTheDellsRightZone(windowRect(panelWindow()));
    mouse().moveTo(over.x, over.y);
    EXPECT_TRUE(waitUntil([&] {
        return previewShown() && edges(windowRect(VMK::GridOverlays::process().preview())) == Edges{1914, 0, 3847, 2119};
    }));
    const std::optional<sim::LayeredLook> look = test::pictureWithTheDellsRightZoneLit(panelWindow());
    ASSERT_TRUE(look);
    test::expectTheBrandsPanelPicture(*look);

    releaseAfterAMoment(over);
    EXPECT_TRUE(waitUntil([&] { return edges(windowRect(window)) == Edges{1914, 0, 3847, 2119}; }));
    EXPECT_TRUE(waitUntil([&] { return snaps_.count == 1; }));
    EXPECT_TRUE(waitUntil([] { return !panelShown() && !previewShown(); }));
    EXPECT_EQ(test::snappedZoneOnDispatcher(execute(), window), INT_PTR{0x102});

    // Dragged away again it gets its size from before the snap, and dropped away from the panel
    // it is no longer snapped.
    mouse().press(sim::MouseButton::Left, 2500, 15);
    ASSERT_TRUE(waitUntil([] { return dragState() == VMK::DragTracker::kStarted; }));
    mouse().moveTo(1500, 900);
    EXPECT_TRUE(waitUntil([&] {
        const RECT rect = windowRect(window);
        return rect.right - rect.left == 600 && rect.bottom - rect.top == 400;
    }));
    ASSERT_TRUE(waitUntil([] { return panelShown(); }));
    const POINT outside{1500, 900};
    const RECT shownPanel = windowRect(panelWindow());
    ASSERT_FALSE(PtInRect(&shownPanel, outside));
    releaseAfterAMoment(outside);
    EXPECT_TRUE(waitUntil([] { return dragState() == VMK::DragTracker::kIdle && !panelShown(); }));
    EXPECT_FALSE(test::snappedZoneOnDispatcher(execute(), window).has_value());
    EXPECT_EQ(snaps_.count, 1);
}

// The DELL at 144 DPI, as a person who scales it by 150 % has it before the program starts.
class ScaledDellThroughProgramTest : public SendToPanelThroughProgramTest {
protected:
    void SetUp() override
    {
        desktop().changeMonitorDpi(L"dell-s2817q", 144);
        SendToPanelThroughProgramTest::SetUp();
    }
};

TEST_F(ScaledDellThroughProgramTest, ADragOntoTheScaledDellsZoneFitsTheWindowWithItsBordersAtThatScale)
{
    VMK::IDesktopPartition* partition = VMK::partitionInterface();
    trayCommand(kEnablePartition);
    ASSERT_TRUE(waitUntil([partition] { return partition->isEnabled() && VMK::isPartitionOwner(); }));
    trayCommand(kTwoColumnsOnTheFirstMonitor);
    ASSERT_TRUE(waitUntil(
        [&] { return partition->getLayout(1) == 1 && test::zoneCountOnDispatcher(execute(), 1) == 2; }));

    // A window on the DELL, whose borders are measured at the DELL's scale, taken by its title bar.
    const HWND window = createWindow({RECT{300, 400, 900, 800}});
    mouse().press(sim::MouseButton::Left, 600, 415);
    ASSERT_TRUE(waitUntil([] { return dragState() == VMK::DragTracker::kStarted; }));
    mouse().moveTo(650, 600);
    ASSERT_TRUE(waitUntil([] { return panelShown(); }));
    const POINT over = test::overTheDellsRightZone(windowRect(panelWindow()));
    mouse().moveTo(over.x, over.y);
    // The right half of the DELL's work area above its 48-pixel taskbar is {1921, 0, 3840, 2112};
    // at 144 DPI the window's invisible borders are 9 pixels on the left, right and bottom.
    const Edges fitted{1912, 0, 3849, 2121};
    EXPECT_TRUE(waitUntil([&] {
        return previewShown() && edges(windowRect(VMK::GridOverlays::process().preview())) == fitted;
    })) << testing::PrintToString(edges(windowRect(VMK::GridOverlays::process().preview())));
    releaseAfterAMoment(over);
    EXPECT_TRUE(waitUntil([&] { return edges(windowRect(window)) == fitted; }))
        << testing::PrintToString(edges(windowRect(window)));
    EXPECT_EQ(test::snappedZoneOnDispatcher(execute(), window), INT_PTR{0x102});
}

} // namespace
