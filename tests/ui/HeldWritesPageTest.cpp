// The Monitor page's writes to a monitor busy after an input switch
// (sim/machines/settling-monitors.xml), as the page calls: what the monitor cannot take yet
// reaches it in the order the person last asked.
#include "UiFixture.h"
#include "support/BrandDesk.h"

#include <DisplayInfo.h>
#include <IDisplay.h>
#include <IPlugin.h>

#include <sim/Machine.h>
#include <sim/ddcci/DdcCiMonitors.h>
#include <sim/ddcci/DdcCiResponder.h>

#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr DWORD kSwitching = 0x10001; // busy for 3 s after a write of its input

class HeldWritesPageTest : public test::UiTest {
protected:
    HeldWritesPageTest() : UiTest(test::shippedMachine("settling-monitors")) { clock().setStepped(true); }
    void SetUp() override
    {
        startProduct();
        openDialog();
        page().defineFunction(L"update_Data", nullptr);
        dynamic_cast<VMK::IDisplay*>(product().getPlugin(VMK::kDisplaysPluginId))->setCurrentDisplay(kSwitching);
    }
    sim::DdcCiMonitors& monitors() { return machine().component<sim::DdcCiMonitors>(); }
    // Every Set VCP the monitor received, as (code, value, machine time).
    std::vector<std::tuple<int, int, uint64_t>> writesTo(const char* monitor)
    {
        std::vector<std::tuple<int, int, uint64_t>> writes;
        for (const sim::I2cTransaction& transaction : monitors().bus(monitor).log()) {
            // 0x51, 0x84, 0x03, code, high, low, checksum
            const auto& bytes = transaction.bytes;
            if (transaction.direction == sim::I2cTransaction::Direction::Write && bytes.size() == 7 && bytes[2] == 0x03)
                writes.emplace_back(bytes[3], bytes[4] << 8 | bytes[5], transaction.timeUs / 1000);
        }
        return writes;
    }
};

TEST_F(HeldWritesPageTest, AnInputSwitchedTwiceAndABrightnessDuringOneBusyTimeLandInTheOrderAsked)
{
    external(L"setData", {L"ddc.vcp96", L"17"});
    Sleep(230);
    external(L"setData", {L"ddc.vcp16", L"45"});
    Sleep(100);
    external(L"setData", {L"ddc.vcp96", L"15"});
    Sleep(100);
    external(L"setData", {L"ddc.vcp16", L"60"});
    ASSERT_TRUE(test::waitUntil([&] { return monitors().responder("switching")->feature(0x10)->current == 60; }));
    const std::vector<std::tuple<int, int, uint64_t>> writes = writesTo("switching");
    ASSERT_EQ(writes.size(), 3u);
    // Back on input 15 before its brightness comes, each after the 3 s the switch before it takes.
    const auto [firstCode, firstValue, firstMs] = writes[0];
    const auto [secondCode, secondValue, secondMs] = writes[1];
    const auto [thirdCode, thirdValue, thirdMs] = writes[2];
    const std::vector<std::pair<int, int>> landed{{firstCode, firstValue}, {secondCode, secondValue}, {thirdCode, thirdValue}};
    EXPECT_EQ(landed, (std::vector<std::pair<int, int>>{{0x60, 17}, {0x60, 15}, {0x10, 60}}));
    EXPECT_GE(secondMs, firstMs + 3000);
    EXPECT_GE(thirdMs, secondMs + 3000);
    EXPECT_EQ(monitors().responder("switching")->feature(0x60)->current, 15);
}

} // namespace
