// Placing a simulated program's window through the program's own product on the default
// machine (Windows 10, 96 DPI): the real displays plug-in, the companion-service client without
// its service, the brand's partition, and layout 1 on the DELL.
#include "PlacementFixture.h"

#include "support/WaitUntil.h"

#include <DPPlugin_TAVO.h>
#include <IDisplay.h>
#include <IVMKService.h>
#include <Product.h>

#include <sim/Displays.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using test::edges;
using test::Edges;

// Runs the product's own plug-ins, not the fixture's partition and service objects. It owns a
// separate zones_ because the base's one is private and stays over those objects.
class PlacementOnDefaultMachineTest : public test::PlacementTest {
protected:
    void SetUp() override
    {
        // Stepped: the displays plug-in's reads of the monitors at the product's start pass at once.
        clock().setStepped(true);
        product_ = std::make_unique<VMK::Product>(nullptr, nullptr);
        // dynamic_cast yields null for a plug-in missing or of another interface; the ASSERT_NEs
        // below stop SetUp there.
        product_->start();
        partition_ = dynamic_cast<VMK::DPPlugin_TAVO*>(product_->getPlugin(VMK::kPartitionPluginId));
        auto* displays = dynamic_cast<VMK::IDisplay*>(product_->getPlugin(VMK::kDisplaysPluginId));
        auto* service = dynamic_cast<VMK::IVMKService*>(product_->getPlugin(VMK::kServicePluginId));
        ASSERT_NE(partition_, nullptr);
        ASSERT_NE(displays, nullptr);
        ASSERT_NE(service, nullptr);
        // The partition plug-in must be running before a PartitionMgr is built over it.
        ASSERT_TRUE(test::waitUntil([this] { return partition_->getState() == VMK::kPluginRunning; }));
        zones_ = std::make_unique<VMK::PartitionMgr>(displays, partition_);
        // The fixture's stand-ins are not used here: the product's plug-ins place the window.
        productPlacer_ = std::make_unique<VMK::WindowPlacer>(*partition_, *zones_, service, state);
        rebuildHalves();
    }
    // Torn down in reverse: the placer holds a reference to zones_, and both refer to plug-ins the
    // product owns until stop.
    void TearDown() override
    {
        productPlacer_.reset();
        zones_.reset();
        product_->stop();
    }

    void rebuildHalves()
    {
        // Exactly two monitors must be found before the zones of each are computed.
        ASSERT_EQ(zones_->rebuildMonitors(), 2);
        ASSERT_TRUE(zones_->computeZones(1, 1, false));
        ASSERT_TRUE(zones_->computeZones(2, 1, false));
    }
    // On failure the EXPECT records it and the zeroed rectangle is returned. The tests pass zone
    // parameters such as 0x101 and 0x102 for the DELL's halves and 0x201 for the AOC.
    RECT zoneRect(INT_PTR parameter)
    {
        RECT rect{};
        EXPECT_NE(zones_->getZoneRect(parameter, rect), 0);
        return rect;
    }
    bool place(HWND window, INT_PTR parameter) { return productPlacer_->placeWindow(window, parameter, zoneRect(parameter), false); }

    std::unique_ptr<VMK::Product> product_;
    VMK::DPPlugin_TAVO* partition_ = nullptr;
    std::unique_ptr<VMK::PartitionMgr> zones_;
    std::unique_ptr<VMK::WindowPlacer> productPlacer_;
};

// The window gets 7 invisible border pixels on the left, right and bottom but none on top. Zone
// {0,0,1920,2112} becomes {-7,0,1928,2119}, and the right zone starting at 1921 becomes 1914 to
// 3847.
TEST_F(PlacementOnDefaultMachineTest, AWindowSnapsIntoBothHalvesOfTheDellWithItsBorders)
{
    const HWND window = createWindow({});
    const RECT before = windowRect(window);
    EXPECT_TRUE(partition_->isPartitionableWindow(window));
    EXPECT_EQ(edges(zoneRect(0x101)), (Edges{0, 0, 1920, 2112}));
    ASSERT_TRUE(place(window, 0x101));
    EXPECT_EQ(edges(windowRect(window)), (Edges{-7, 0, 1928, 2119}));
    EXPECT_EQ(edges(zoneRect(0x102)), (Edges{1921, 0, 3840, 2112}));
    ASSERT_TRUE(place(window, 0x102));
    EXPECT_EQ(edges(windowRect(window)), (Edges{1914, 0, 3847, 2119}));

    // The snap record keeps the rectangle from before any snap, so the second placement does not
    // overwrite it. The undo stack gets one entry per placement: bottom is the original rectangle
    // and top is the one before the second move.
    const VMK::SnappedWindow& record = state.snapped.at(window);
    EXPECT_EQ(edges(record.preSnap), edges(before));
    EXPECT_EQ(edges(record.placed), (Edges{1914, 0, 3847, 2119}));
    EXPECT_EQ(record.layout, partition_->getLayout(1));
    ASSERT_EQ(state.undo.size(), 2u);
    EXPECT_EQ(edges(state.undo.bottom()->rect), edges(before));
    EXPECT_EQ(edges(state.undo.top()->rect), (Edges{-7, 0, 1928, 2119}));
}

TEST_F(PlacementOnDefaultMachineTest, AMoveOntoTheScaledAocWaitsForTheWindowToSettle)
{
    desktop().changeMonitorDpi(L"aoc-2270w", 144);
    const HWND window = createWindow({});
    const uint64_t before = clock().nowMs();
    ASSERT_TRUE(place(window, 0x201));
    // Placement onto the 144-DPI monitor must take at least 10 ms of machine time.
    EXPECT_GE(clock().nowMs() - before, uint64_t{10});
    EXPECT_EQ(edges(windowRect(window)), (Edges{3833, 0, 4808, 1087}));
}

// With a 48-pixel taskbar on the left, the work area is 48 to 3840 and 1896 wide per half. The
// right zone starts at 48 + 1896 + 1 = 1945 and now reaches the full 2160 height.
TEST_F(PlacementOnDefaultMachineTest, WithTheTaskbarOnTheLeftTheRightHalfEndsAtTheMonitorsEdge)
{
    machine().component<sim::Displays>().setTaskbar(sim::TaskbarEdge::Left, 48);
    rebuildHalves();
    EXPECT_EQ(edges(zoneRect(0x102)), (Edges{1945, 0, 3840, 2160}));
    const HWND window = createWindow({});
    ASSERT_TRUE(place(window, 0x102));
    EXPECT_EQ(edges(windowRect(window)), (Edges{1938, 0, 3847, 2167}));
    test::ProgramWindow wide;
    wide.minTrack = SIZE{2000, 400};
    const HWND wideWindow = createWindow(wide);
    ASSERT_TRUE(place(wideWindow, 0x102));
    // With a minimum width of 2000 the window is 2014 wide including its borders. It keeps the
    // zone's right edge 3847 and grows left to 1833.
    EXPECT_EQ(edges(windowRect(wideWindow)), (Edges{1833, 0, 3847, 2167}));
}

} // namespace
