// The zone geometry through the program's own product on the default machine: the monitor map
// from the real displays plug-in and the system's work areas, every layout on both monitors,
// and a new display mode.
#include "support/MachineTest.h"
#include "support/WaitUntil.h"

#include <DPPlugin_TAVO.h>
#include <IDisplay.h>
#include <PartitionMgr.h>
#include <Product.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

bool same(const RECT& a, const RECT& b)
{
    // RECT has no equality operator, so the four edges are compared one by one.
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class PartitionMgrOnDefaultMachineTest : public test::MachineTest {
protected:
    void SetUp() override
    {
        // Stepped: the displays plug-in's reads of the monitors at the product's start pass at once.
        clock().setStepped(true);
        // The product is built here, not in the constructor, so that the stepped clock is already
        // set when its plug-ins first read the monitors.
        product_ = std::make_unique<VMK::Product>(nullptr, nullptr);
        product_->start();
        partition_ = dynamic_cast<VMK::DPPlugin_TAVO*>(product_->getPlugin(VMK::kPartitionPluginId));
        displays_ = dynamic_cast<VMK::IDisplay*>(product_->getPlugin(VMK::kDisplaysPluginId));
        ASSERT_NE(partition_, nullptr);
        ASSERT_NE(displays_, nullptr);
        // The manager is built only once the partition plug-in reports running, and it is given
        // raw pointers to both plug-ins.
        ASSERT_TRUE(test::waitUntil([this] { return partition_->getState() == VMK::kPluginRunning; }));
        mgr_ = std::make_unique<VMK::PartitionMgr>(displays_, partition_);
    }
    void TearDown() override
    {
        // The manager is destroyed before the product stops, so it never outlives the plug-ins
        // whose pointers it holds.
        mgr_.reset();
        product_->stop();
    }

    std::unique_ptr<VMK::Product> product_;
    VMK::DPPlugin_TAVO* partition_ = nullptr;
    VMK::IDisplay* displays_ = nullptr;
    std::unique_ptr<VMK::PartitionMgr> mgr_;
};

TEST_F(PartitionMgrOnDefaultMachineTest, TheMonitorMapHoldsEachScreensWorkAreaAndEveryLayoutHasZones)
{
    ASSERT_EQ(mgr_->rebuildMonitors(), 2);
    RECT dell{};
    RECT aoc{};
    ASSERT_TRUE(mgr_->getWorkArea(1, dell));
    ASSERT_TRUE(mgr_->getWorkArea(2, aoc));
    EXPECT_TRUE(same(dell, {0, 0, 3840, 2112})); // the taskbar below
    EXPECT_TRUE(same(aoc, {3840, 0, 5760, 1080}));
    for (int monitor : {1, 2}) {
        // Layouts -1 and 32 lie outside 0..31, and 13 and 14 give no zones, so computeZones must
        // return false for those four; every other layout must give zones that all lie inside that
        // monitor's work area.
        for (int layout = -1; layout <= 32; ++layout) {
            const bool zones = layout >= 0 && layout <= 31 && layout != 13 && layout != 14;
            EXPECT_EQ(mgr_->computeZones(monitor, layout, false), zones) << monitor << "/" << layout;
            if (!zones)
                continue;
            for (const VMK::ZoneRecord& zone : mgr_->zones(monitor)) {
                const RECT& area = monitor == 1 ? dell : aoc;
                EXPECT_TRUE(VMK::rectInsideRect(zone.zone, area)) << monitor << "/" << layout << " " << zone.zoneId;
            }
        }
    }
}

TEST_F(PartitionMgrOnDefaultMachineTest, ANewModeMovesTheBoundariesOfATemplate)
{
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    mode.dmPelsWidth = 1600;
    mode.dmPelsHeight = 1200;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    VMK::DisplayInfo dell;
    ASSERT_TRUE(displays_->getScreenInfo(1, dell));
    // Monitor 1 is switched to 1600 by 1200 through its adapter name, and the monitor map is
    // rebuilt afterwards so the zones use the new size.
    ASSERT_EQ(ChangeDisplaySettingsExW(dell.adapterName.c_str(), &mode, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
    mgr_->rebuildMonitors();
    ASSERT_TRUE(mgr_->computeZones(1, 16, false));
    RECT middle{};
    // The id 0x102 is monitor 1 in the high byte and zone 2 in the low byte, the middle of layout
    // 16's three zones; a found zone returns its own id.
    ASSERT_EQ(mgr_->getZoneRect(0x102, middle), 0x102);
    EXPECT_EQ(middle.right, 1328);
}

} // namespace
