// The brand's DDC/CI plug-in, which the product builds for id 2, on a desk of brand monitors:
// the values it never reads on demand, the display-mode pauses, the orientation values, the
// DisplayLink monitors, the update timer, the switch to the display SDK's back end, and a change
// of display settings that only ever touches a channel that exists.
#include "DdcPluginFixture.h"

#include "support/BrandDesk.h"
#include "support/TestEdids.h"

#include <CurrentSdkApi.h>
#include <DdcChannel_Tavo.h>
#include <DdcPlugin_Tavo.h>
#include <DispSettingChangedEventArgs.h>
#include <DriverInfo.h>
#include <IDisplay.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <thread>

namespace test {
namespace {

constexpr int kBrand = 0x10001;
constexpr int kLink = 0x10002;
constexpr int kOther = 0x10003;
constexpr int kKwz = 0x10004;

// A real EDID re-labelled with a PnP id and product code.
std::string relabelledEdid(const char* pnp, unsigned productCode)
{
    std::vector<unsigned char> edid = edidBytes("021_Dell_DEL40EE");
    relabelEdid(edid, pnp, productCode);
    return edidHexOf(edid);
}

// "brand": a brand monitor (model QDV1234) with the display-mode key unlocked, MOBA (20) and
// mode 32 among its display modes, orientation answered as 2, the brand's VCP 0xFC.
// "link": the DisplayLink model QDV5E27, whose capabilities lack VCP 0xDF.
// "other": another maker's monitor that also lists 0xFC.
// "kwz": the brand's model KWZ9B1C, which answers VCP 0xAA (with 2) though it reports no
// orientation, and lists 0xFC.
std::string brandDdcDesk()
{
    return R"(<machine name="brand-ddc-desk"><displays>
  <adapter name="NVIDIA GeForce RTX 3060" vendor-id="10de" device-id="2504" sources="4">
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
    <monitor id="kwz" output="hdmi">
      <edid>)" + relabelledEdid("KWZ", 0x9B1C) + R"(</edid>
      <ddcci vcp-version="2.2">
        <capabilities>(prot(monitor)model(KW27)vcp(10 AA DF FC)mccs_ver(2.2))</capabilities>
        <vcp code="10" max="100" current="60"/>
        <vcp code="AA" kind="non-continuous" max="0xFF" current="2"/>
        <vcp code="FC" max="0xFF" current="1"/>
      </ddcci>
    </monitor>
  </adapter>
</displays></machine>)";
}

// The program's own builders: plug-in 2 is the brand's.
class BrandDdcTest : public DdcPluginTest {
protected:
    explicit BrandDdcTest(std::string desk = brandDdcDesk(), double speed = kFast,
                          VMK::ProductBuilders builders = VMK::productBuilders())
        : DdcPluginTest(std::move(desk), speed, std::move(builders))
    {
        // Stepped: the enumeration's reads of the monitors pass at once, and a loaded host
        // stretches no pause or period past its bound.
        clock().setStepped(true);
    }

    VMK::DdcPlugin_Tavo& brand() { return dynamic_cast<VMK::DdcPlugin_Tavo&>(plugin()); }
    VMK::IDisplay& displays() { return *dynamic_cast<VMK::IDisplay*>(product().getPlugin(VMK::kDisplaysPluginId)); }
    std::shared_ptr<VMK::IDdcChannel> channel(int display) { return plugin().getChannel(display, false); }
    uint64_t nowMs() { return sim::Machine::current().clock().nowMs(); }

    void changeDisplaySettings()
    {
        VMK::DispSettingChangedEventArgs changed;
        product().fireDataEvent(VMK::kDisplaysPluginId, &changed);
    }
    // A read of VCP 0x10 through the display's channel, on the DDC thread.
    void readLuminance(int display)
    {
        onDdcThread([&] {
            int type = 0, maximum = 0, current = 0;
            channel(display)->getVcp(0x10, type, maximum, current);
        });
    }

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

// What the enumeration reads of a brand monitor, in order, each code once: the application key,
// the display mode it unlocks, then the brand's set.
TEST_F(BrandDdcTest, EnumerationReadsTheBrandsCodesInOrder)
{
    startProduct();
    std::vector<int> codes;
    for (const Request& request : requests("brand")) {
        if (request.opcode != 0x01 || request.data.empty())
            continue;
        if (codes.empty() ? request.data[0] == 0xC6 : codes.back() != request.data[0])
            codes.push_back(request.data[0]);
    }
    const std::vector<int> expected{0xC6, 0xDC, 0x10, 0x12, 0x95, 0x96, 0x97, 0x98, 0xAA, 0x60, 0xE4, 0xFC};
    ASSERT_GE(codes.size(), expected.size());
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + expected.size()), expected);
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
    ASSERT_NE(dynamic_cast<VMK::DdcPlugin_Tavo*>(&plugin()), nullptr) << "the product builds the brand's plug-in";
    EXPECT_TRUE(brand().isMobaSupported(kBrand));
    EXPECT_FALSE(brand().isMobaSupported(kOther));
    EXPECT_FALSE(brand().isMobaSupported(kLink));
}

TEST_F(BrandDdcTest, ARefusedDisplayModeWriteIsTriedFourTimesAndPausesOnlyTheUsualGap)
{
    startProduct();
    auto brandChannel = channel(kBrand);
    ASSERT_TRUE(brandChannel);
    clearBusLog("brand");
    onDdcThread([&] {
        silence("brand");
        EXPECT_FALSE(brandChannel->setVcp(0xDC, 0x20));
        reconnect("brand");
        int type = 0, maximum = 0, current = 0;
        EXPECT_TRUE(brandChannel->getVcp(0x10, type, maximum, current));
    });
    // On the Windows path: the write, then three more after the back end enumerated again.
    const std::vector<std::pair<int, int>> attempts = setVcpOf("brand", 0xDC);
    EXPECT_EQ(attempts.size(), 4u);
    uint64_t lastAttemptAt = 0;
    for (const Request& request : requests("brand"))
        if (request.opcode == 0x03 && !request.data.empty() && request.data[0] == 0xDC)
            lastAttemptAt = request.timeMs;
    const uint64_t gap = firstRequestOf("brand", 0x10, lastAttemptAt) - lastAttemptAt;
    EXPECT_GE(gap, 100u);
    EXPECT_LT(gap, 1000u); // no second for a display mode the monitor did not take
}

TEST_F(BrandDdcTest, SettingChangedInDisplayMode32PausesTheCurrentDisplaysNextTransaction)
{
    startProduct();
    // Display mode 32 is among the brand monitor's; the other monitor has no display modes.
    displays().setCurrentDisplay(kBrand);
    ASSERT_TRUE(channel(kBrand) && channel(kOther));
    const uint64_t changedAt = nowMs();
    changeDisplaySettings();
    readLuminance(kOther);
    readLuminance(kBrand);
    EXPECT_LT(firstRequestOf("other", 0x10, changedAt) - changedAt, 1000u);
    const uint64_t brandWaited = firstRequestOf("brand", 0x10, changedAt) - changedAt;
    EXPECT_GE(brandWaited, 1200u);
    EXPECT_LT(brandWaited, 2000u);
}

TEST_F(BrandDdcTest, SettingChangedWhileTheChannelsAreRebuiltMakesNoChannel)
{
    startProduct();
    displays().setCurrentDisplay(kBrand);
    // The channels are gone, as while the DDC thread builds them anew.
    plugin().clear();
    clearBusLog("brand");
    changeDisplaySettings();
    EXPECT_FALSE(channel(kBrand));
    // No DDC/CI check ran beside the DDC thread.
    EXPECT_TRUE(requests("brand").empty());
}

// Holds the first channel it is asked for until the test lets it go, so that a second caller
// makes and keeps its channel meanwhile.
class RacingChannelsPlugin : public VMK::DdcPlugin_Tavo {
public:
    using DdcPlugin_Tavo::DdcPlugin_Tavo;

    std::shared_ptr<VMK::IDdcChannel> createChannel(int display) override
    {
        std::shared_ptr<VMK::IDdcChannel> made = DdcPlugin_Tavo::createChannel(display);
        if (armed.exchange(false)) {
            firstMade.set_value();
            release.get_future().wait();
        }
        return made;
    }

    std::atomic<bool> armed{false};
    std::promise<void> firstMade;
    std::promise<void> release;
};

VMK::ProductBuilders racingBuilders()
{
    VMK::ProductBuilders builders = VMK::productBuilders();
    builders.plugins[VMK::kDdcPluginId] = VMK::pluginBuilderOf<RacingChannelsPlugin>();
    return builders;
}

class ChannelRaceTest : public BrandDdcTest {
protected:
    ChannelRaceTest() : BrandDdcTest(brandDdcDesk(), kFast, racingBuilders())
    {
        // The callers wait on each other through the host's promises, which stepped time does not
        // see as waits: machine time runs fast instead.
        clock().setStepped(false);
    }
    RacingChannelsPlugin& racing() { return dynamic_cast<RacingChannelsPlugin&>(plugin()); }
};

TEST_F(ChannelRaceTest, TwoCallersMakingTheSameChannelBothGetTheOneKept)
{
    startProduct();
    plugin().clear();
    racing().armed = true;
    std::shared_ptr<VMK::IDdcChannel> first;
    std::thread firstCaller([&] { first = plugin().getChannel(kBrand, true); });
    racing().firstMade.get_future().wait();
    const std::shared_ptr<VMK::IDdcChannel> second = plugin().getChannel(kBrand, true);
    racing().release.set_value();
    firstCaller.join();
    ASSERT_TRUE(second);
    EXPECT_EQ(first, second);
    EXPECT_EQ(channel(kBrand), second);
}

TEST_F(BrandDdcTest, TheModelWithoutOrientationReportsNoneAndCachesNothing)
{
    startProduct();
    ASSERT_TRUE(plugin().hasChannel(kKwz));
    int type = -1, maximum = -1, current = -1;
    onDdcThread([&] { EXPECT_FALSE(channel(kKwz)->getVcp(0xAA, type, maximum, current)); });
    EXPECT_EQ(std::make_tuple(-1, -1, -1), std::make_tuple(type, maximum, current));
    // Neither the enumeration nor a read on demand leaves a value.
    ddc().queryVcp(kKwz, 0xAA, type, maximum, current);
    drainDdcThread();
    VMK::VCPInfo entry;
    EXPECT_FALSE(plugin().cachedVcp(kKwz, 0xAA, entry));
    EXPECT_TRUE(vcpEvents.events(L"vcp170").empty());
    EXPECT_TRUE(getVcpOf("kwz", 0xAA).empty());
    // The brand's other monitor is asked as usual.
    EXPECT_TRUE(plugin().cachedVcp(kBrand, 0xAA, entry));
}

// Slower, so that a loaded host stretches the intervals by little.
class BrandUpdateTimerTest : public BrandDdcTest {};

TEST_F(BrandUpdateTimerTest, ReadsTheBrandCodeEveryThreeSecondsOnlyOnBrandMonitorsThatListIt)
{
    startProductWithTimers();
    for (const char* id : {"brand", "link", "other", "kwz"})
        clearBusLog(id);
    ASSERT_TRUE(waitUntil([&] { return getVcpOf("brand", 0xFC).size() >= 3 && getVcpOf("kwz", 0xFC).size() >= 3; }));
    for (const char* id : {"brand", "kwz"}) {
        const std::vector<Request> reads = getVcpOf(id, 0xFC);
        for (size_t i = 1; i < 3; ++i) {
            EXPECT_GE(reads[i].timeMs - reads[i - 1].timeMs, 2700u) << id;
            EXPECT_LE(reads[i].timeMs - reads[i - 1].timeMs, 3500u) << id;
        }
    }
    // Another maker's monitor that lists it, and a brand monitor that does not.
    EXPECT_TRUE(getVcpOf("other", 0xFC).empty());
    EXPECT_TRUE(getVcpOf("link", 0xFC).empty());
}

// "late": a brand monitor whose DDC/CI the Windows path does not reach; the display SDK's does.
// "mute": a monitor without DDC/CI on either path.
std::string switchDesk()
{
    return R"(<machine name="brand-ddc-switch-desk"><displays>
  <adapter name="NVIDIA GeForce RTX 3060" vendor-id="10de" device-id="2504" sources="2">
    <monitor id="late" output="displayport">
      <edid>)" + relabelledEdid("QDV", 0x1234) + R"(</edid>
      <ddcci vcp-version="2.1">
        <capabilities>(prot(monitor)model(Q27B)vcp(10 12 DF)mccs_ver(2.1))</capabilities>
        <vcp code="10" max="100" current="35"/>
        <vcp code="12" max="100" current="50"/>
      </ddcci>
    </monitor>
    <monitor id="mute" output="hdmi">
      <edid>)" + edidHex("055_AOC_AOC2270") + R"(</edid>
    </monitor>
  </adapter>
</displays></machine>)";
}

constexpr int kLate = 0x10001;
constexpr int kMute = 0x10002;

// Counts the displays sent to the display SDK's back end; the late monitor answers once one is.
std::atomic<int> g_routes{0};
std::function<void()> g_onRoute;

class CountingSwitchPlugin : public VMK::DdcPlugin_Tavo {
public:
    using DdcPlugin_Tavo::DdcPlugin_Tavo;

    void routeToNativeDriver(int display, bool native) override
    {
        if (native) {
            ++g_routes;
            if (g_onRoute)
                g_onRoute();
        }
        DdcPlugin_Tavo::routeToNativeDriver(display, native);
    }
};

VMK::ProductBuilders countingBuilders()
{
    VMK::ProductBuilders builders = VMK::productBuilders();
    builders.plugins[VMK::kDdcPluginId] = VMK::pluginBuilderOf<CountingSwitchPlugin>();
    return builders;
}

class BackEndSwitchTest : public BrandDdcTest {
protected:
    BackEndSwitchTest() : BrandDdcTest(switchDesk(), kFast, countingBuilders())
    {
        g_routes = 0;
        g_onRoute = [this] { reconnect("late"); };
    }
    ~BackEndSwitchTest() override { g_onRoute = nullptr; }

    static int apiCodeFor(int display)
    {
        sDriverInfo driver{};
        driver.version = sizeof driver;
        VMK::ISdkAPI* api = VMK::sdkApiFor(display);
        return api != nullptr && api->getDriverInfo(display, &driver) ? driver.ApiCode : -1;
    }
};

TEST_F(BackEndSwitchTest, AMonitorFailingOnTheWindowsPathGoesToTheSdkAloneAndTheOthersKeepTheirBackEnd)
{
    silence("late");
    startProduct();
    // Each external display that answers nothing through Windows is tried through the SDK.
    EXPECT_EQ(g_routes.load(), 2);
    EXPECT_FALSE(brand().isNativeDriver());
    // The late monitor answers there and stays; the one without DDC/CI fails there too and goes
    // back beside the others.
    EXPECT_TRUE(brand().isNativeDriverFor(kLate));
    EXPECT_FALSE(brand().isNativeDriverFor(kMute));
    EXPECT_NE(apiCodeFor(kLate), kApiMonitorConfiguration);
    EXPECT_EQ(apiCodeFor(kMute), kApiMonitorConfiguration);
    EXPECT_TRUE(plugin().hasChannel(kLate));
    EXPECT_FALSE(plugin().hasChannel(kMute));
    // The monitor served there is read after the plug-in runs, each read a job of its own.
    ASSERT_TRUE(waitUntil([this] { return !plugin().isEnumerating(kLate); }));
    int type = 0, maximum = 0, current = 0;
    ASSERT_TRUE(ddc().queryVcp(kLate, 0x10, type, maximum, current));
    EXPECT_EQ(35, current);
}

// The brand desk shipped for people to try the brand's pages on (sim/machines/brand-monitors.xml).
class ShippedBrandDeskTest : public BrandDdcTest {
protected:
    ShippedBrandDeskTest() : BrandDdcTest(shippedMachine("brand-monitors")) { startProduct(); }

    // The codes the enumeration read from the display's monitor, with their values.
    std::map<int, int> readCodes(int display)
    {
        std::map<int, int> read;
        for (int code = 0; code <= 0xFF; ++code) {
            VMK::VCPInfo entry;
            if (plugin().cachedVcp(display, code, entry) && entry.flags == VMK::VCPInfo::kReadFromMonitor)
                read[code] = entry.current;
        }
        return read;
    }
};

TEST_F(ShippedBrandDeskTest, EveryCodeAMonitorAnswersIsReadOnceAndNoOtherMakersUnlistedOne)
{
    // The brand's monitors: every code of the brand's list they have, the display mode opened by
    // their application key. Another maker's: the codes its capabilities list.
    EXPECT_EQ(readCodes(0x10001), (std::map<int, int>{{0x10, 60}, {0x12, 50}, {0x60, 0x0F}, {0x95, 100}, {0x96, 100},
                                                      {0x97, 10}, {0x98, 10}, {0xC6, 0x83}, {0xDC, 13}}));
    EXPECT_EQ(readCodes(0x10002), (std::map<int, int>{{0x10, 60}, {0x12, 50}, {0xC6, 0x84}, {0xDC, 22}}));
    EXPECT_EQ(readCodes(0x10003), (std::map<int, int>{{0x10, 60}, {0x12, 50}, {0xC6, 0}}));
    // A brand code the brand's monitor lacks is asked once; the other maker's monitor is not
    // asked what it does not list.
    EXPECT_EQ(getVcpOf("gaming", 0xAA).size(), 1u);
    EXPECT_EQ(getVcpOf("gaming", 0xE4).size(), 1u);
    for (const int code : {0x95, 0x96, 0x97, 0x98, 0xAA, 0x60, 0xE4, 0xFC})
        EXPECT_TRUE(getVcpOf("other", code).empty()) << code;
}

} // namespace
} // namespace test
