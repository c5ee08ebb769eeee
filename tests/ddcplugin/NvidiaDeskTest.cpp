// The program's DDC/CI plug-in on the shipped NVIDIA desk of four real monitors, with its
// ViewSonic slower to reply than Windows' monitor API waits: the display SDK reaches it through
// the NVIDIA library where the machine has one, and only then.
#include "DdcPluginFixture.h"
#include "support/BrandDesk.h"

#include <CurrentSdkApi.h>
#include <DdcPlugin_Tavo.h>
#include <DriverInfo.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>

namespace {

constexpr int kViewSonic = 0x10003;

struct Desk {
    int replyMs;      // what the ViewSonic needs before each reply
    bool gpuLibrary;  // the machine has the NVIDIA library
    bool ddcCi;       // the ViewSonic keeps DDC/CI
    int apiCode;      // the back end that serves it
};

void PrintTo(const Desk& desk, std::ostream* out)
{
    *out << desk.replyMs << " ms, " << (desk.gpuLibrary ? "with" : "without") << " the NVIDIA library";
}

class NvidiaDeskTest : public test::DdcPluginTest {
protected:
    NvidiaDeskTest(int replyMs, bool gpuLibrary)
        : DdcPluginTest(test::nvidiaDeskWithSlowViewSonic(replyMs, gpuLibrary), kFast)
    {
        clock().setStepped(true);
    }

    VMK::DdcPlugin_Tavo& brand() { return dynamic_cast<VMK::DdcPlugin_Tavo&>(plugin()); }
    static int apiCodeFor(int display)
    {
        sDriverInfo driver{};
        driver.version = sizeof driver;
        VMK::ISdkAPI* api = VMK::sdkApiFor(display);
        return api != nullptr && api->getDriverInfo(display, &driver) ? driver.ApiCode : -1;
    }
    void waitUntilEnumerated(int display)
    {
        ASSERT_TRUE(waitUntil([this, display] { return !plugin().isEnumerating(display); }));
    }
};

class SlowViewSonicTest : public NvidiaDeskTest, public testing::WithParamInterface<Desk> {
protected:
    SlowViewSonicTest() : NvidiaDeskTest(GetParam().replyMs, GetParam().gpuLibrary) {}
};

TEST_P(SlowViewSonicTest, KeepsDdcCiWhereABackEndReachesItAndTheGammaRampWhereNone)
{
    const Desk& desk = GetParam();
    startProduct();
    waitUntilEnumerated(kViewSonic);
    EXPECT_EQ(ddcSupport(kViewSonic), desk.ddcCi);
    EXPECT_EQ(plugin().hasChannel(kViewSonic), desk.ddcCi);
    EXPECT_EQ(apiCodeFor(kViewSonic), desk.apiCode);
    EXPECT_EQ(brand().isNativeDriverFor(kViewSonic), desk.apiCode == kApiNvidia);
    // The others keep Windows' API.
    for (const int display : {0x10001, 0x10002, 0x10004}) {
        EXPECT_EQ(ddcSupport(display), true) << display;
        EXPECT_EQ(apiCodeFor(display), kApiMonitorConfiguration) << display;
    }
    int type = 0, maximum = 0, current = 0;
    std::wstring model;
    if (!desk.ddcCi) {
        EXPECT_FALSE(ddc().queryVcp(kViewSonic, 0x10, type, maximum, current));
        return;
    }
    // Its capabilities came whole, wherever it is served, and its brightness reads.
    plugin().getCapabilityModel(kViewSonic, model);
    EXPECT_EQ(model, L"W2413");
    ASSERT_TRUE(ddc().queryVcp(kViewSonic, 0x10, type, maximum, current));
    EXPECT_EQ(current, 40);
    EXPECT_EQ(maximum, 100);
}

INSTANTIATE_TEST_SUITE_P(Desks, SlowViewSonicTest,
                         testing::Values(Desk{100, true, true, kApiNvidia},
                                         Desk{100, false, false, kApiMonitorConfiguration},
                                         Desk{60, false, true, kApiMonitorConfiguration},
                                         Desk{60, true, true, kApiMonitorConfiguration}));

class SlowViewSonicOnNvidiaTest : public NvidiaDeskTest {
protected:
    SlowViewSonicOnNvidiaTest() : NvidiaDeskTest(100, true) {}
};

TEST_F(SlowViewSonicOnNvidiaTest, TheOtherMonitorsAreEnumeratedBeforeItsValuesAreReadAndItsWritesReachItsBus)
{
    startProduct();
    waitUntilEnumerated(kViewSonic);
    // The ViewSonic's values, each read at its slow pace, wait until the others are enumerated
    // and the plug-in runs: its first Get VCP of a value comes after all of that. What it was
    // sent before is its probe (code DF, its MCCS version) and its capabilities string.
    const std::vector<test::Request> slow = requests("slow");
    const auto firstValueRead = std::find_if(slow.begin(), slow.end(), [](const test::Request& request) {
        return request.opcode == 0x01 && !request.data.empty() && request.data[0] != 0xDF;
    });
    ASSERT_NE(firstValueRead, slow.end());
    for (const std::string monitor : {"long-caps", "null-end", "poor-link"}) {
        const std::vector<test::Request> sent = requests(monitor);
        ASSERT_FALSE(sent.empty()) << monitor;
        EXPECT_LT(sent.back().timeMs, firstValueRead->timeMs) << monitor;
    }
    const std::optional<uint64_t> runningAtMs = pluginStates.firstAtMs(VMK::kPluginRunning);
    ASSERT_TRUE(runningAtMs);
    EXPECT_LT(*runningAtMs, firstValueRead->timeMs);

    // A write of its brightness goes over the NVIDIA path to the monitor.
    EXPECT_TRUE(ddc().setVcpSync(kViewSonic, 0x10, 30));
    EXPECT_TRUE(waitUntil([this] { return monitor("slow").feature(0x10)->current == 30; }));
    EXPECT_EQ(setVcpOf("slow", 0x10), (std::vector<std::pair<int, int>>{{0x10, 30}}));
}

// The NVIDIA desk with its ViewSonic at 100 ms and, when `slowNec`, its NEC ("null-end", the
// second) needing 100 ms before each reply as well.
std::string deskWithSlowMonitors(bool slowNec)
{
    std::string description = test::nvidiaDeskWithSlowViewSonic(100, true);
    const std::string necValues = R"(<vcp code="10" max="100" current="60"/>)";
    const size_t at = description.find(necValues);
    if (at == std::string::npos)
        throw std::runtime_error("real-monitors-nvidia.xml lacks the NEC's brightness");
    if (slowNec)
        description.insert(at + necValues.size(), R"(<timing get-vcp-ms="100" capabilities-ms="100"/>)");
    return description;
}

class MonitorAfterSlowOnesTest : public test::DdcPluginTest, public testing::WithParamInterface<bool> {
protected:
    MonitorAfterSlowOnesTest() : DdcPluginTest(deskWithSlowMonitors(GetParam()), kFast) { clock().setStepped(true); }
};

TEST_P(MonitorAfterSlowOnesTest, WaitsOnlyForTheirFailedReadsNotForTheirTrialsThroughTheNvidiaPath)
{
    startProduct();
    for (const int display : {0x10001, 0x10002, kViewSonic, 0x10004})
        ASSERT_TRUE(waitUntil([this, display] { return !plugin().isEnumerating(display); }));
    const std::vector<test::Request> neighbour = requests("poor-link");
    ASSERT_FALSE(neighbour.empty());
    const uint64_t neighbourFirstMs = neighbour.front().timeMs;
    std::vector<std::string> slowOnes = {"slow"};
    if (GetParam())
        slowOnes.push_back("null-end");
    uint64_t lastFailedReadMs = 0;
    uint64_t longestFailedReadMs = 0;
    for (const std::string& id : slowOnes) {
        SCOPED_TRACE(id);
        const std::vector<test::Request> sent = requests(id);
        // Its capabilities request, through the NVIDIA path, comes after the Samsung was asked.
        const auto capabilities = std::find_if(
            sent.begin(), sent.end(), [](const test::Request& request) { return request.opcode == 0xF3; });
        ASSERT_NE(capabilities, sent.end());
        EXPECT_GT(capabilities->timeMs, neighbourFirstMs);
        // Before, only its reads through Windows' API, each a version request that failed.
        uint64_t previousMs = 0;
        for (const test::Request& request : sent) {
            if (request.timeMs >= neighbourFirstMs)
                break;
            EXPECT_EQ(request.opcode, 0x01);
            EXPECT_EQ(request.data, (std::vector<uint8_t>{0xDF}));
            if (previousMs != 0)
                longestFailedReadMs = std::max(longestFailedReadMs, request.timeMs - previousMs);
            previousMs = request.timeMs;
        }
        lastFailedReadMs = std::max(lastFailedReadMs, previousMs);
    }
    // The Samsung is asked once the last failed read is over, no later than one more of them
    // would have been sent.
    ASSERT_NE(lastFailedReadMs, 0u);
    EXPECT_LE(neighbourFirstMs - lastFailedReadMs, longestFailedReadMs);
}

INSTANTIATE_TEST_SUITE_P(OneOrTwoSlowMonitors, MonitorAfterSlowOnesTest, testing::Bool());

// The NVIDIA desk with its ViewSonic answering Get VCP in 40 ms, in time for Windows' API, and
// its capabilities in 100 ms, too late for it: each attempt at the string fails there.
class SlowCapabilitiesOnNvidiaTest : public test::DdcPluginTest {
protected:
    SlowCapabilitiesOnNvidiaTest() : DdcPluginTest(deskWithQuickValuesAndSlowCapabilities(), kFast)
    {
        clock().setStepped(true);
    }
    static std::string deskWithQuickValuesAndSlowCapabilities()
    {
        std::string description = test::nvidiaDeskWithSlowViewSonic(100, true);
        const std::string timing = R"(<timing get-vcp-ms="100" capabilities-ms="100"/>)";
        const size_t at = description.find(timing);
        if (at == std::string::npos)
            throw std::runtime_error("the slow ViewSonic's desk lacks its timing");
        description.replace(at, timing.size(), R"(<timing get-vcp-ms="40" capabilities-ms="100"/>)");
        return description;
    }
};

TEST_F(SlowCapabilitiesOnNvidiaTest, TheMonitorAfterItWaitsOnlyForItsFirstFailedCapabilitiesAttempt)
{
    startProduct();
    for (const int display : {0x10001, 0x10002, kViewSonic, 0x10004})
        ASSERT_TRUE(waitUntil([this, display] { return !plugin().isEnumerating(display); }));
    const std::vector<test::Request> neighbour = requests("poor-link");
    ASSERT_FALSE(neighbour.empty());
    const uint64_t neighbourFirstMs = neighbour.front().timeMs;
    const std::vector<test::Request> slow = requests("slow");
    // Its version read answers through Windows' API; every capabilities request there asks for
    // the first segment, which never comes in time. Its trial through the NVIDIA path begins
    // with a version read of its own.
    ASSERT_GE(slow.size(), 2u);
    EXPECT_EQ(slow.front().opcode, 0x01);
    EXPECT_EQ(slow.front().data, (std::vector<uint8_t>{0xDF}));
    const auto nvidiaTrial = std::find_if(slow.begin() + 1, slow.end(),
                                          [](const test::Request& request) { return request.opcode == 0x01; });
    ASSERT_NE(nvidiaTrial, slow.end());
    EXPECT_GT(nvidiaTrial->timeMs, neighbourFirstMs);
    size_t attemptsBefore = 0, attemptsAfter = 0;
    uint64_t lastBeforeMs = slow.front().timeMs;
    uint64_t longestGapMs = 0;
    for (auto request = slow.begin() + 1; request != nvidiaTrial; ++request) {
        EXPECT_EQ(request->opcode, 0xF3);
        EXPECT_EQ(request->data, (std::vector<uint8_t>{0x00, 0x00}));
        if (request->timeMs > neighbourFirstMs) {
            ++attemptsAfter;
            continue;
        }
        ++attemptsBefore;
        longestGapMs = std::max(longestGapMs, request->timeMs - lastBeforeMs);
        lastBeforeMs = request->timeMs;
    }
    // The Samsung waits for the first of them, not for the rest, which come after it was asked;
    // it is asked once that first is over, no later than one more request would have been sent.
    EXPECT_GT(attemptsBefore, 0u);
    EXPECT_LT(attemptsBefore, attemptsAfter);
    EXPECT_LE(neighbourFirstMs - lastBeforeMs, longestGapMs);

    std::wstring model;
    plugin().getCapabilityModel(kViewSonic, model);
    EXPECT_EQ(model, L"W2413");
}

} // namespace
