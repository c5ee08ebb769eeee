// The brand's DDC/CI plug-in on a desk of brand monitors: the values it never reads on demand,
// the display-mode pause, the orientation values, the DisplayLink monitors.
#include "DdcPluginFixture.h"

#include "support/TestEdids.h"

#include <DdcChannel_Tavo.h>
#include <DdcPlugin_Tavo.h>

#include <gtest/gtest.h>

namespace test {
namespace {

constexpr int kBrand = 0x10001;
constexpr int kLink = 0x10002;
constexpr int kOther = 0x10003;

// A real EDID re-labelled with a PnP id and product code.
std::string relabelledEdid(const char pnp[3], unsigned productCode)
{
    std::vector<unsigned char> edid = edidBytes("021_Dell_DEL40EE");
    const unsigned packed = ((pnp[0] - 'A' + 1) << 10) | ((pnp[1] - 'A' + 1) << 5) | (pnp[2] - 'A' + 1);
    edid[8] = static_cast<unsigned char>(packed >> 8);
    edid[9] = static_cast<unsigned char>(packed & 0xFF);
    edid[10] = static_cast<unsigned char>(productCode & 0xFF);
    edid[11] = static_cast<unsigned char>(productCode >> 8);
    mendEdidChecksum(edid);
    return edidHexOf(edid);
}

// "brand": a brand monitor (model QDV1234) with the display-mode key unlocked, MOBA (20) and
// mode 32 among its display modes, orientation answered as 2, the brand's VCP 0xFC.
// "link": the DisplayLink model QDV5E27, whose capabilities lack VCP 0xDF.
// "other": another maker's monitor that also lists 0xFC.
std::string brandDesk()
{
    return R"(<machine name="brand-ddc-desk"><displays>
  <adapter name="NVIDIA GeForce RTX 3060" vendor-id="10de" device-id="2504" sources="3">
    <monitor id="brand" output="displayport">
      <edid>)" + relabelledEdid("QDV", 0x1234) + R"(</edid>
      <ddcci vcp-version="2.1">
        <capabilities>(prot(monitor)model(Q27B)vcp(10 12 14(05 08) AA C6 DC(14 20) DF FC)mccs_ver(2.1))</capabilities>
        <vcp code="10" max="100" current="75"/>
        <vcp code="12" max="100" current="50"/>
        <vcp code="14" kind="non-continuous" max="0x08" current="0x05" values="05 08"/>
        <vcp code="AA" kind="non-continuous" max="0xFF" current="2"/>
        <vcp code="C6" max="0xFF" current="0x83"/>
        <vcp code="DC" kind="non-continuous" max="0xFF" current="0x14" values="14 20"/>
        <vcp code="FC" max="0xFF" current="1"/>
      </ddcci>
    </monitor>
    <monitor id="link" output="hdmi">
      <edid>)" + relabelledEdid("QDV", 0x5E27) + R"(</edid>
      <ddcci vcp-version="2.1">
        <capabilities>(prot(monitor)model(QDV27)vcp(10 12)mccs_ver(2.1))</capabilities>
        <vcp code="10" max="100" current="30"/>
        <vcp code="12" max="100" current="40"/>
      </ddcci>
    </monitor>
    <monitor id="other" output="hdmi">
      <edid>)" + edidHex("030_AOC_AOC2701") + R"(</edid>
      <ddcci vcp-version="2.2">
        <capabilities>(prot(monitor)model(Q27)vcp(10 DF FC)mccs_ver(2.2))</capabilities>
        <vcp code="10" max="50" current="20"/>
        <vcp code="FC" max="0xFF" current="1"/>
      </ddcci>
    </monitor>
  </adapter>
</displays></machine>)";
}

class BrandDdcTest : public DdcPluginTest {
protected:
    BrandDdcTest() : DdcPluginTest(brandDesk(), kFast, brandBuilders()) {}

    static VMK::ProductBuilders brandBuilders()
    {
        VMK::ProductBuilders builders = VMK::productBuilders();
        builders.plugins[VMK::kDdcPluginId] = VMK::pluginBuilderOf<VMK::DdcPlugin_Tavo>();
        return builders;
    }

    VMK::DdcPlugin_Tavo& brand() { return dynamic_cast<VMK::DdcPlugin_Tavo&>(plugin()); }
    std::shared_ptr<VMK::IDdcChannel> channel(int display) { return plugin().getChannel(display, false); }
    uint64_t nowMs() { return sim::Machine::current().clock().nowMs(); }

    // The machine time of the first request of `code` (any opcode) at or after `fromMs`.
    uint64_t firstRequestOf(const std::string& id, int code, uint64_t fromMs)
    {
        for (const Request& request : requests(id))
            if (request.timeMs >= fromMs && !request.data.empty() && request.data[0] == code)
                return request.timeMs;
        ADD_FAILURE() << "no request of code " << code;
        return 0;
    }
};

TEST_F(BrandDdcTest, CodesNeverReadOnDemandAnswerOnlyFromTheEnumerationsCache)
{
    startProduct();
    clearBusLog("brand");
    int type = 0, maximum = 0, current = 0;
    // Listed, never read by the enumeration and never read on demand.
    EXPECT_FALSE(ddc().queryVcp(kBrand, 0x14, type, maximum, current));
    drainDdcThread();
    EXPECT_TRUE(requests("brand").empty());

    // Read by the enumeration.
    ASSERT_TRUE(ddc().queryVcp(kBrand, 0x10, type, maximum, current));
    EXPECT_EQ(std::make_tuple(100, 75), std::make_tuple(maximum, current));
    EXPECT_TRUE(requests("brand").empty());
}

TEST_F(BrandDdcTest, EnumerationReadsTheDisplayModeAndReportsTheBrandsOrientation)
{
    startProduct();
    int type = 0, maximum = 0, current = 0;
    ASSERT_TRUE(ddc().queryVcp(kBrand, 0xDC, type, maximum, current));
    EXPECT_EQ(0x14, current);
    // The monitor answers 2.
    ASSERT_TRUE(ddc().queryVcp(kBrand, 0xAA, type, maximum, current));
    EXPECT_EQ(0xF3, current);
}

TEST(BrandOrientation, MonitorAnswersMapToTheBrandsValues)
{
    const std::pair<int, int> cases[] = {{1, 0xF1}, {2, 0xF3}, {3, 0xF2}, {4, 0xF0}, {0xF0, 0xF0},
                                         {0xF2, 0xF2}, {0xF3, 0xF3}, {0, 0},       {7, 7}};
    for (const auto& [answer, reported] : cases)
        EXPECT_EQ(reported, VMK::DdcChannel_Tavo::orientationValue(answer)) << answer;
}

TEST_F(BrandDdcTest, ADisplayModeWritePausesTheNextTransactionForASecond)
{
    startProduct();
    auto brandChannel = channel(kBrand);
    ASSERT_TRUE(brandChannel);
    uint64_t writtenAt = 0;
    onDdcThread([&] {
        writtenAt = nowMs();
        ASSERT_TRUE(brandChannel->setVcp(0xDC, 0x20));
        int type = 0, maximum = 0, current = 0;
        brandChannel->getVcp(0x10, type, maximum, current);
    });
    const uint64_t nextAt = firstRequestOf("brand", 0x10, writtenAt);
    EXPECT_GE(nextAt - writtenAt, 1000u);
    EXPECT_LT(nextAt - writtenAt, 2000u); // one pause, however loaded the host

    // Any other write leaves the usual 100 ms: well short of the display mode's second.
    onDdcThread([&] {
        writtenAt = nowMs();
        ASSERT_TRUE(brandChannel->setVcp(0x12, 60));
        int type = 0, maximum = 0, current = 0;
        brandChannel->getVcp(0x10, type, maximum, current);
    });
    EXPECT_LT(firstRequestOf("brand", 0x10, writtenAt) - writtenAt, 1000u);
}

TEST_F(BrandDdcTest, DisplayLinkMonitorWorksWithoutVersionInItsCapabilities)
{
    startProduct();
    EXPECT_TRUE(plugin().hasChannel(kLink));
    clearBusLog("link");
    int type = -1, maximum = -1, current = -1;
    onDdcThread([&] { ASSERT_TRUE(channel(kLink)->getVcp(0xDF, type, maximum, current)); });
    EXPECT_EQ(std::make_tuple(0, 0x3FF, 0x201), std::make_tuple(type, maximum, current));
    EXPECT_TRUE(requests("link").empty());
    // Its values come from the monitor as usual.
    ASSERT_TRUE(ddc().queryVcp(kLink, 0x10, type, maximum, current));
    EXPECT_EQ(30, current);
}

TEST_F(BrandDdcTest, MobaSupportFollowsTheListedDisplayModes)
{
    startProduct();
    EXPECT_TRUE(brand().isMobaSupported(kBrand));
    EXPECT_FALSE(brand().isMobaSupported(kOther));
    EXPECT_FALSE(brand().isMobaSupported(kLink));
}

} // namespace
} // namespace test
