// The program's DDC/CI plug-in on monitors whose firmware is slow or answers what it cannot hold
// (sim/machines/slow-monitors.xml), on stepped machine time.
#include "DdcPluginFixture.h"
#include "support/BrandDesk.h"

#include <DdcPlugin_Tavo.h>

#include <sim/Machine.h>
#include <sim/ddcci/DdcCiFaults.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace {

constexpr int kOverMaximum = 0x10001;
constexpr int kSlow = 0x10002;
constexpr int kSilentCodes = 0x10003;
constexpr int kSlowCapabilities = 0x10004;

// When each display was first sent to the display SDK's back end, in machine time.
std::mutex g_routedLock;
std::map<int, uint64_t> g_routedAtMs;

class RoutesRecordingPlugin : public VMK::DdcPlugin_Tavo {
public:
    using DdcPlugin_Tavo::DdcPlugin_Tavo;

    void routeToNativeDriver(int display, bool native) override
    {
        if (native) {
            std::lock_guard lock(g_routedLock);
            g_routedAtMs.emplace(display, sim::Machine::current().clock().nowMs());
        }
        DdcPlugin_Tavo::routeToNativeDriver(display, native);
    }
};

VMK::ProductBuilders routesRecordingBuilders()
{
    VMK::ProductBuilders builders = VMK::productBuilders();
    builders.plugins[VMK::kDdcPluginId] = VMK::pluginBuilderOf<RoutesRecordingPlugin>();
    return builders;
}

class SlowMonitorsTest : public test::DdcPluginTest {
protected:
    SlowMonitorsTest() : DdcPluginTest(test::shippedMachine("slow-monitors"), kFast, routesRecordingBuilders())
    {
        {
            std::lock_guard lock(g_routedLock);
            g_routedAtMs.clear();
        }
        clock().setStepped(true);
        startProduct();
    }
};

TEST_F(SlowMonitorsTest, AValueAboveItsMaximumIsUnknownOnceReadAndItsControlKeepsItsRange)
{
    EXPECT_EQ(ddcSupport(kOverMaximum), true);
    // Brightness is read by the enumeration, the colour preset on demand; each is asked once.
    int type = 0, maximum = 0, current = 0;
    EXPECT_FALSE(ddc().getVcpSync(kOverMaximum, 0x14, type, maximum, current));
    struct Case {
        int code;
        int maximum; // continuous: 100; listed: the highest listed value
    };
    for (const Case& c : {Case{0x10, 100}, Case{0x14, 0x0C}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(getVcpOf("over-maximum", c.code).size(), 1u);
        VMK::VCPInfo entry;
        ASSERT_TRUE(plugin().cachedVcp(kOverMaximum, c.code, entry));
        EXPECT_EQ(entry.current, VMK::VCPInfo::kUnknownValue);
        EXPECT_EQ(entry.maximum, c.maximum);
        EXPECT_EQ(entry.flags & VMK::VCPInfo::kReadFromMonitor, 0);
    }
    const std::vector<test::VcpEvent> preset = vcpEvents.events(L"vcp20");
    ASSERT_EQ(preset.size(), 1u);
    EXPECT_EQ(preset[0].current, VMK::VcpEventArgs::kUnknown);
    EXPECT_EQ(preset[0].maximum, 0x0C);

    // The person sets brightness: the news keeps the range, the monitor takes the value, and
    // the read-back after the write shows it.
    vcpEvents.clear();
    EXPECT_TRUE(ddc().setVcp(kOverMaximum, 0x10, 60, nullptr));
    const std::vector<test::VcpEvent> news = vcpEvents.events(L"vcp16");
    ASSERT_FALSE(news.empty());
    EXPECT_EQ(news[0].current, 60);
    EXPECT_EQ(news[0].maximum, 100);
    ASSERT_TRUE(waitUntil([this] { return monitor("over-maximum").feature(0x10)->current == 60; }));
    Sleep(2000);
    drainDdcThread();
    EXPECT_TRUE(ddc().queryVcp(kOverMaximum, 0x10, type, maximum, current));
    EXPECT_EQ(current, 60);
    EXPECT_EQ(maximum, 100);
}

TEST_F(SlowMonitorsTest, FirmwareThatSendsTheNullMessageWhenReadTooSoonStillSpeaksDdcCi)
{
    // Windows reads its replies too soon and gets the null message each time: the monitor is
    // there and busy, not without DDC/CI. Its capabilities tell what it has.
    EXPECT_EQ(ddcSupport(kSlow), true);
    EXPECT_TRUE(plugin().hasChannel(kSlow));
    std::list<int> values;
    EXPECT_TRUE(ddc().getVcpValues(kSlow, 0x12, values));
    // Before the check gave Windows up, it asked the version again after longer waits, for two
    // seconds from its first null message (a check of a silent monitor is over within one).
    // Then, as nothing came whole, the display SDK was tried, which reaches this desk's monitors
    // only through Windows too: the monitor went back to Windows.
    uint64_t routedAtMs = 0;
    {
        std::lock_guard lock(g_routedLock);
        ASSERT_EQ(g_routedAtMs.count(kSlow), 1u);
        routedAtMs = g_routedAtMs[kSlow];
    }
    EXPECT_FALSE(dynamic_cast<VMK::DdcPlugin_Tavo&>(plugin()).isNativeDriverFor(kSlow));
    std::vector<test::Request> versions = getVcpOf("slow", 0xDF);
    versions.erase(std::remove_if(versions.begin(), versions.end(),
                                  [&](const test::Request& request) { return request.timeMs >= routedAtMs; }),
                   versions.end());
    ASSERT_GE(versions.size(), 2u);
    EXPECT_GE(versions.back().timeMs - versions.front().timeMs, 1500u);
    EXPECT_LE(versions.back().timeMs - versions.front().timeMs, 3000u);
}

TEST_F(SlowMonitorsTest, AListedCodeThatNeverRepliesIsGivenUpAfterItsRetries)
{
    EXPECT_EQ(ddcSupport(kSilentCodes), true);
    // Contrast and the input source, read by the enumeration, took every attempt and never
    // replied; brightness answers.
    const size_t contrastAsked = getVcpOf("silent-codes", 0x12).size();
    EXPECT_GE(contrastAsked, 2u);
    EXPECT_FALSE(getVcpOf("silent-codes", 0x60).empty());
    int type = 0, maximum = 0, current = 0;
    EXPECT_TRUE(ddc().getVcpSync(kSilentCodes, 0x10, type, maximum, current));
    EXPECT_EQ(current, 45);
    // Asked again, it is not asked again.
    clearBusLog("silent-codes");
    EXPECT_FALSE(ddc().getVcpSync(kSilentCodes, 0x12, type, maximum, current));
    EXPECT_FALSE(ddc().getVcpSync(kSilentCodes, 0x60, type, maximum, current));
    EXPECT_TRUE(requests("silent-codes").empty());
}

TEST_F(SlowMonitorsTest, ACodeThatAnsweredBeforeAndMissedOneReplyIsAskedAgain)
{
    int type = 0, maximum = 0, current = 0;
    ASSERT_TRUE(ddc().getVcpSync(kOverMaximum, 0x12, type, maximum, current));
    EXPECT_EQ(current, 50);
    // Busy with its own menu: no reply to any read, retries and all.
    sim::DdcCiFaults faults;
    faults.noReply = sim::DdcCiFaults::kAlways;
    monitor("over-maximum").setFaults(faults);
    EXPECT_FALSE(ddc().getVcpSync(kOverMaximum, 0x12, type, maximum, current));
    monitor("over-maximum").setFaults(sim::DdcCiFaults{});
    ASSERT_TRUE(monitor("over-maximum").userSetValue(0x12, 65));

    clearBusLog("over-maximum");
    vcpEvents.clear();
    EXPECT_TRUE(ddc().getVcpSync(kOverMaximum, 0x12, type, maximum, current));
    EXPECT_EQ(current, 65);
    EXPECT_EQ(getVcpOf("over-maximum", 0x12).size(), 1u);
    const std::vector<test::VcpEvent> shown = vcpEvents.events(L"vcp18");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().current, 65);
}

TEST_F(SlowMonitorsTest, AMonitorSlowWithItsCapabilitiesKeepsDdcCiOnceItsBrightnessAnswers)
{
    // Its version answered; its capabilities never did, and it took no other request while it
    // worked on their last piece. Its brightness, asked again as the capabilities were, proves it.
    EXPECT_EQ(ddcSupport(kSlowCapabilities), true);
    EXPECT_TRUE(plugin().hasChannel(kSlowCapabilities));
    EXPECT_FALSE(getVcpOf("slow-capabilities", 0xDF).empty());
    const std::vector<test::Request> all = requests("slow-capabilities");
    const auto lastCapabilities = std::find_if(all.rbegin(), all.rend(), [](const test::Request& request) {
        return request.opcode == 0xF3;
    });
    ASSERT_NE(lastCapabilities, all.rend());
    const std::vector<test::Request> brightness = getVcpOf("slow-capabilities", 0x10);
    ASSERT_GE(brightness.size(), 2u) << "asked again after the first was not taken";
    EXPECT_GE(brightness.back().timeMs, lastCapabilities->timeMs + 400);
    int type = 0, maximum = 0, current = 0;
    EXPECT_TRUE(ddc().getVcpSync(kSlowCapabilities, 0x10, type, maximum, current));
    EXPECT_EQ(current, 70);
}

} // namespace
