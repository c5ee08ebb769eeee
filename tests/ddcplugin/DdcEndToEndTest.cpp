// The program's product on the default machine: the DDC/CI plug-in it builds finds the DELL
// monitor's DDC/CI and not the AOC's, reads brightness and contrast, and a brightness written
// through it lands in the monitor's own VCP table.
#include "DdcPluginFixture.h"

#include <IDdc.h>
#include <IDisplay.h>

#include <list>

namespace {

class DefaultMachineTest : public test::DdcPluginTest {
protected:
    DefaultMachineTest() : DdcPluginTest(std::string()) { startProduct(); }

    // The active display whose EDID names this monitor.
    int displayNamed(const std::wstring& monitorName)
    {
        auto* displays = dynamic_cast<VMK::IDisplay*>(product().getPlugin(VMK::kDisplaysPluginId));
        std::list<VMK::DisplayInfo> records;
        if (displays == nullptr || !displays->getActiveDisplayInfos(records))
            return 0;
        for (const VMK::DisplayInfo& record : records)
            if (record.monitorName == monitorName)
                return record.displayId;
        return 0;
    }
};

TEST_F(DefaultMachineTest, ReadsAndWritesTheDdcCiMonitorAndLeavesTheOtherAlone)
{
    // Reached as every other subsystem reaches it.
    auto* ddc = dynamic_cast<VMK::IDdc*>(product().getPlugin(VMK::kDdcPluginId));
    ASSERT_NE(ddc, nullptr);
    const int dell = displayNamed(L"DELL S2817Q");
    const int aoc = displayNamed(L"2270W");
    ASSERT_NE(dell, 0);
    ASSERT_NE(aoc, 0);
    EXPECT_TRUE(plugin().hasChannel(dell));
    EXPECT_FALSE(plugin().hasChannel(aoc));

    int type = 0, maximum = 0, brightness = 0, contrast = 0;
    ASSERT_TRUE(ddc->getVcpSync(dell, 0x10, type, maximum, brightness));
    EXPECT_EQ(maximum, 100);
    EXPECT_EQ(brightness, 75);
    ASSERT_TRUE(ddc->getVcpSync(dell, 0x12, type, maximum, contrast));
    EXPECT_EQ(contrast, 75);

    ASSERT_TRUE(ddc->setVcpSync(dell, 0x10, 40));
    EXPECT_EQ(monitor("dell-s2817q").feature(0x10)->current, 40);
    ASSERT_TRUE(ddc->queryVcp(dell, 0x10, type, maximum, brightness));
    EXPECT_EQ(brightness, 40);

    EXPECT_FALSE(ddc->getVcpSync(aoc, 0x10, type, maximum, brightness));
    EXPECT_FALSE(ddc->setVcpSync(aoc, 0x10, 40));
    EXPECT_TRUE(getVcpOf("aoc-2270w", 0x10).empty());
}

} // namespace
