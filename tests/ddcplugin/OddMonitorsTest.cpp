// The program's DDC/CI plug-in on monitors that answer in the odd ways real ones do
// (sim/machines/odd-monitors.xml): versions above their maximum, listed codes answered as
// unsupported, writes ignored when they come too soon and sent once more.
#include "DdcPluginFixture.h"
#include "support/BrandDesk.h"

#include <algorithm>
#include <list>

namespace {

constexpr int kVersionMax0 = 0x10001;
constexpr int kVersionMaxFf = 0x10002;
constexpr int kUnsupported = 0x10003;
constexpr int kDropping = 0x10004;

class OddMonitorsTest : public test::DdcPluginTest {
protected:
    OddMonitorsTest() : DdcPluginTest(test::shippedMachine("odd-monitors"))
    {
        clock().setStepped(true);
        startProduct();
    }
};

TEST_F(OddMonitorsTest, AVersionSentWithAMaximumOf0Or0xFFLeavesDdcCiInPlace)
{
    struct Case {
        int display;
        int version;    // as VCP 0xDF answers through the plug-in
        int brightness;
    };
    // The first names its version in its capabilities; the second names none: MCCS 2.1.
    for (const Case& c : {Case{kVersionMax0, 0x0201, 70}, Case{kVersionMaxFf, 0x0201, 40}}) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(ddcSupport(c.display), true);
        EXPECT_TRUE(plugin().hasChannel(c.display));
        int type = 0, maximum = 0, current = 0;
        EXPECT_TRUE(ddc().getVcpSync(c.display, 0xDF, type, maximum, current));
        EXPECT_EQ(current, c.version);
        EXPECT_TRUE(ddc().getVcpSync(c.display, 0x10, type, maximum, current));
        EXPECT_EQ(current, c.brightness);
    }
}

TEST_F(OddMonitorsTest, AnUnsupportedAnswerIsTakenAtOnceAndTheCodeShowsAsNotSupported)
{
    // Contrast, the input source and the orientation are listed and answered as unsupported:
    // each was asked once, and none is listed any more.
    std::list<int> values;
    for (const int code : {0x12, 0x60, 0xAA}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(getVcpOf("unsupported", code).size(), 1u);
        EXPECT_FALSE(ddc().getVcpValues(kUnsupported, code, values));
    }
    EXPECT_TRUE(ddc().getVcpValues(kUnsupported, 0x14, values));
    EXPECT_EQ(values, (std::list<int>{5, 8}));
    // Nothing but its own requests, at its pacing (a request, the back end's 80 ms rest and the
    // channel's 100 ms): no retries, no restart of the back end between them.
    const std::vector<test::Request> all = requests("unsupported");
    ASSERT_FALSE(all.empty());
    EXPECT_LE(all.back().timeMs - all.front().timeMs, all.size() * 250);

    // Asked again, it answers the same, once; listeners hear that the value is not known.
    clearBusLog("unsupported");
    vcpEvents.clear();
    int type = 0, maximum = 0, current = 0;
    EXPECT_FALSE(ddc().getVcpSync(kUnsupported, 0x60, type, maximum, current));
    EXPECT_EQ(getVcpOf("unsupported", 0x60).size(), 1u);
    const std::vector<test::VcpEvent> unknown = vcpEvents.events(L"vcp96");
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0].current, VMK::VcpEventArgs::kUnknown);
}

TEST_F(OddMonitorsTest, AWriteTheMonitorIgnoredIsSentOnceMoreOnceTheBurstSettles)
{
    readIntoCache(kDropping, 0x10);
    clearBusLog("dropping");
    vcpEvents.clear();
    // A slider moved over ten values in a second; the monitor ignores a write within a second of
    // the one before, so it takes only the first that reaches it.
    for (int value = 51; value <= 60; ++value) {
        EXPECT_TRUE(ddc().setVcp(kDropping, 0x10, value, nullptr));
        Sleep(100);
    }
    // Read back after the last write, then once more after the value sent again.
    ASSERT_TRUE(waitUntil([&] { return getVcpOf("dropping", 0x10).size() >= 2; }));
    drainDdcThread();
    const std::vector<std::pair<int, int>> sent = setVcpOf("dropping", 0x10);
    ASSERT_GE(sent.size(), 3u);
    EXPECT_NE(sent.front().second, 60);
    // The burst ended with 60; the monitor held its first value, so 60 went once more and was taken.
    EXPECT_EQ(sent[sent.size() - 2].second, 60);
    EXPECT_EQ(sent.back().second, 60);
    EXPECT_EQ(monitor("dropping").feature(0x10)->current, 60);
    std::vector<uint64_t> writesMs;
    for (const test::Request& request : requests("dropping"))
        if (request.opcode == 0x03)
            writesMs.push_back(request.timeMs);
    const std::vector<test::Request> reads = getVcpOf("dropping", 0x10);
    ASSERT_EQ(reads.size(), 2u);
    // Each read comes once no write has come for 1.5 s; the value goes again after the first.
    EXPECT_GE(reads[0].timeMs - writesMs[writesMs.size() - 2], 1500u);
    EXPECT_GT(writesMs.back(), reads[0].timeMs);
    EXPECT_GE(reads[1].timeMs - writesMs.back(), 1500u);
    VMK::VCPInfo entry;
    ASSERT_TRUE(plugin().cachedVcp(kDropping, 0x10, entry));
    EXPECT_EQ(entry.current, 60);
    // The page never went back to the value the monitor held for a while.
    const std::vector<test::VcpEvent> events = vcpEvents.events(L"vcp16");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().current, 60);
    EXPECT_TRUE(std::none_of(events.begin(), events.end(),
                             [&](const test::VcpEvent& event) { return event.current == sent.front().second &&
                                                                      event.timeMs > writesMs[writesMs.size() - 2]; }));
}

} // namespace
