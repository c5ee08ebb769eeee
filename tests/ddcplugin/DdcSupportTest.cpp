// What the DDC/CI plug-in tells of each display's DDC/CI (IDdcSupport), and the event by which a
// changed answer reaches the pages that route a display without DDC/CI elsewhere.
#include "DdcPluginFixture.h"
#include "support/BrandDesk.h"

#include <CurrentSdkApi.h>
#include <DdcSupportEventArgs.h>
#include <DdcWriteRefusedEventArgs.h>
#include <DriverInfo.h>
#include <IDdc_Native.h>
#include <IDisplay.h>
#include <IStorage.h>
#include <SystemEventId.h>
#include <WmNotificationArgs.h>

#include <sim/Displays.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <list>

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace {

using test::kLeft;
using test::kMute;
using test::kRight;

class DdcSupportTest : public test::DdcPluginTest {
protected:
    DdcSupportTest()
    {
        clock().setStepped(true);
        startProduct();
    }

    void enumerateAgain()
    {
        std::shared_ptr<VMK::WorkOperation> token;
        ASSERT_TRUE(ddc().enumerate(&token, 0));
        ASSERT_TRUE(token);
        token->wait(-1);
    }
};

TEST_F(DdcSupportTest, EachDisplaysAnswerIsDecidedAndAChangedAnswerIsPublished)
{
    EXPECT_EQ(ddcSupport(kLeft), true);
    EXPECT_EQ(ddcSupport(kRight), true);
    EXPECT_EQ(ddcSupport(kMute), false);
    EXPECT_EQ(ddcSupport(0), true); // the current display, the left one
    EXPECT_EQ(ddcSupport(0x10009), std::nullopt);
    // Kept for whoever looks, under each display's identity.
    auto* displays = dynamic_cast<VMK::IDisplay*>(product().getPlugin(VMK::kDisplaysPluginId));
    ASSERT_NE(displays, nullptr);
    for (const auto& [display, stored] : {std::pair{kLeft, 1u}, {kRight, 1u}, {kMute, 0u}}) {
        VMK::DisplayInfo record;
        ASSERT_TRUE(displays->getDisplayInfo(display, record));
        std::wstring uid;
        displays->getUid(record, uid);
        EXPECT_EQ(dynamic_cast<VMK::IStorage&>(product()).getDword(VMK::IStorage::kUserScope, L"ddc_support", 7,
                                                                   uid.c_str()),
                  stored);
    }

    silence("right");
    enumerateAgain();
    EXPECT_EQ(ddcSupport(kRight), false);
    reconnect("right");
    enumerateAgain();
    EXPECT_EQ(ddcSupport(kRight), true);
    // Only the display whose answer changed, each time it changed.
    EXPECT_EQ(supportEvents.events(), (std::vector<std::pair<int, bool>>{{kRight, false}, {kRight, true}}));
}

// One display without DDC/CI costs the others nothing: the display SDK brought in for its second
// chance asks no other monitor for its capabilities or its version, and no restart asks them all
// again. Each monitor that answers gives its capabilities once and its version once (its own
// check).
TEST_F(DdcSupportTest, ADisplayWithoutDdcCiMakesNoOtherMonitorRepeatItsEnumeration)
{
    ASSERT_EQ(ddcSupport(kMute), false);
    for (const char* id : {"left", "right"}) {
        SCOPED_TRACE(id);
        size_t firstSegments = 0;
        for (const test::Request& request : requests(id))
            if (request.opcode == 0xF3 && request.data.size() >= 2 && request.data[0] == 0 && request.data[1] == 0)
                ++firstSegments;
        EXPECT_EQ(firstSegments, 1u);
        EXPECT_EQ(getVcpOf(id, 0xDF).size(), 1u);
    }
}

TEST_F(DdcSupportTest, ADisplayWithoutDdcCiIsLookedAtWhenThePcResumesOrItsDisplayComesOn)
{
    const GUID consoleDisplayState{0x6FE69556, 0x704A, 0x47A0, {0x8F, 0x24, 0xC2, 0x8D, 0x93, 0x6F, 0xDA, 0x47}};
    auto looks = [this] { return getVcpOf("mute", 0xDF).size(); };
    auto powerBroadcast = [this](WPARAM event, LPARAM data) {
        VMK::WmNotificationArgs args(WM_POWERBROADCAST, event, data);
        product().fireSystemEvent(VMK::kPowerBroadcast, &args);
        drainDdcThread();
    };
    auto displayState = [&](DWORD state) {
        std::vector<unsigned char> record(offsetof(POWERBROADCAST_SETTING, Data) + sizeof(DWORD));
        auto* setting = reinterpret_cast<POWERBROADCAST_SETTING*>(record.data());
        setting->PowerSetting = consoleDisplayState;
        setting->DataLength = sizeof(DWORD);
        std::memcpy(record.data() + offsetof(POWERBROADCAST_SETTING, Data), &state, sizeof state);
        powerBroadcast(PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(record.data()));
    };
    clearBusLog("mute");
    // Looked at once after the PC resumed, though nobody addressed it; asked right after, it
    // waits its back-off.
    powerBroadcast(PBT_APMRESUMEAUTOMATIC, 0);
    EXPECT_EQ(looks(), 1u);
    std::list<int> values;
    EXPECT_FALSE(ddc().getVcpValues(kMute, 0x10, values));
    drainDdcThread();
    EXPECT_EQ(looks(), 1u);
    // The console display going off changes nothing; coming on, it is looked at again.
    displayState(0);
    EXPECT_EQ(looks(), 1u);
    displayState(1);
    EXPECT_EQ(looks(), 2u);
    powerBroadcast(PBT_APMSUSPEND, 0);
    EXPECT_EQ(looks(), 2u);
    // Each look found what there is: no DDC/CI.
    EXPECT_EQ(ddcSupport(kMute), false);
    EXPECT_TRUE(supportEvents.events().empty());
}

// The default desk with a third monitor, started while the DELL slept; it wakes 30 s after the
// start (sim/machines/sleeping-monitor.xml).
class SleepingMonitorTest : public test::DdcPluginTest {
protected:
    static constexpr int kDell = 0x10001;
    static constexpr int kAoc2270 = 0x10002;
    static constexpr int kAoc2701 = 0x10003;

    explicit SleepingMonitorTest(VMK::ProductBuilders builders = VMK::productBuilders())
        : DdcPluginTest(test::shippedMachine("sleeping-monitor"), kFast, std::move(builders))
    {
        clock().setStepped(true);
        startProduct();
    }
    uint64_t sinceStartMs() { return (clock().nowUs() - clock().startUs()) / 1000; }
    static int apiCodeFor(int display)
    {
        sDriverInfo driver{};
        driver.version = sizeof driver;
        VMK::ISdkAPI* api = VMK::sdkApiFor(display);
        return api != nullptr && api->getDriverInfo(display, &driver) ? driver.ApiCode : -1;
    }
};

TEST_F(SleepingMonitorTest, ItsControlsComeBackOnceItWakesAndTheOthersNeverNotice)
{
    EXPECT_EQ(ddcSupport(kDell), false);
    EXPECT_EQ(ddcSupport(kAoc2270), false);
    EXPECT_EQ(ddcSupport(kAoc2701), true);
    // Neither failure moved the monitor that answers to another back end.
    auto& native = dynamic_cast<VMK::IDdc_Native&>(plugin());
    EXPECT_FALSE(native.isNativeDriver());
    EXPECT_FALSE(native.isNativeDriverFor(kAoc2701));
    EXPECT_EQ(apiCodeFor(kAoc2701), kApiMonitorConfiguration);
    clearBusLog("aoc-2270w");
    clearBusLog("aoc-2701");

    // A page asks for the monitors' values every 200 ms for a minute, and moves the other
    // monitor's brightness every second.
    uint64_t slowestWriteMs = 0, slowestWhileAsleepMs = 0;
    int writes = 0;
    uint64_t nextWriteAt = sinceStartMs();
    while (sinceStartMs() < 70000) {
        std::list<int> values;
        ddc().getVcpValues(kDell, 0x10, values);
        ddc().getVcpValues(kAoc2270, 0x10, values);
        if (sinceStartMs() >= nextWriteAt) {
            const uint64_t asked = clock().nowMs();
            EXPECT_TRUE(ddc().setVcpSync(kAoc2701, 0x10, 40 + writes++ % 20));
            slowestWriteMs = std::max(slowestWriteMs, clock().nowMs() - asked);
            if (sinceStartMs() < 30000)
                slowestWhileAsleepMs = std::max(slowestWhileAsleepMs, clock().nowMs() - asked);
            nextWriteAt += 1000;
        }
        Sleep(200);
    }

    // The DELL speaks DDC/CI again, without any change of the displays.
    EXPECT_EQ(ddcSupport(kDell), true);
    EXPECT_TRUE(machine().component<sim::Displays>().changes().empty());
    EXPECT_EQ(supportEvents.events(), (std::vector<std::pair<int, bool>>{{kDell, true}}));
    int type = 0, maximum = 0, current = 0;
    EXPECT_TRUE(ddc().getVcpSync(kDell, 0x10, type, maximum, current));
    EXPECT_EQ(current, 75);
    EXPECT_FALSE(native.isNativeDriverFor(kDell));

    // The AOC, asked about 350 times, was looked at only as its back-off allows: after 2, 4, 8,
    // 16 and then every 30 s.
    const size_t looks = getVcpOf("aoc-2270w", 0xDF).size();
    EXPECT_GE(looks, 3u);
    EXPECT_LE(looks, 6u);
    // The looks at the two never held up the other monitor's writes by more than a transaction
    // (a write of its own takes about 230 ms); the DELL's enumeration once it woke, read by read,
    // held one up at most for its first step, which reads its capabilities in one exchange.
    EXPECT_GE(writes, 60);
    EXPECT_LT(slowestWhileAsleepMs, 500u);
    EXPECT_LT(slowestWriteMs, 1500u);
}

// The same desk with the displays and DDC/CI plug-ins alone: nothing but the test looks at the DELL.
class LookedAtMonitorTest : public SleepingMonitorTest {
protected:
    LookedAtMonitorTest() : SleepingMonitorTest(displaysAndDdcCi()) {}
    static VMK::ProductBuilders displaysAndDdcCi()
    {
        VMK::ProductBuilders all = VMK::productBuilders();
        VMK::ProductBuilders some;
        some.baseDisplays = all.baseDisplays;
        for (const int id : {VMK::kDisplaysPluginId, VMK::kDdcPluginId})
            if (all.plugins.count(id) > 0)
                some.plugins[id] = all.plugins[id];
        return some;
    }
};

// What the DELL's ramp took while a look at it was under way: dropped without a word when the look
// finds it still asleep, sent once a look finds it awake; and what the ramp took just after that
// look (the page saw the emulation a moment longer) is sent at once.
TEST_F(LookedAtMonitorTest, WhatTheRampTookDuringALookReachesTheMonitorOnlyWhenTheLookFindsDdcCi)
{
    struct Refusals : VMK::IDataEvent {
        std::atomic<int> count{0};
        void onDataEvent(int, VMK::DataEventArgs* args) override
        {
            if (dynamic_cast<const VMK::DdcWriteRefusedEventArgs*>(args))
                ++count;
        }
        void onDataEvent2(int, VMK::DataEventArgs*) override {}
    } refusals;
    product().addListener(VMK::kDataEventKind, VMK::kDdcPluginId, &refusals);
    clearBusLog("dell-s2817q");
    struct Case {
        uint64_t atMs;
        int code;
        int value;
        bool found; // the look finds DDC/CI
    };
    for (const Case& c : {Case{10000, 0x10, 30, false}, Case{35000, 0x12, 60, true}}) {
        SCOPED_TRACE(c.atMs);
        while (sinceStartMs() < c.atMs)
            Sleep(100);
        // The look waits until the ramp's value is kept.
        std::shared_ptr<test::HoldJob> hold = holdDdcThread();
        std::shared_ptr<VMK::WorkOperation> look;
        ASSERT_TRUE(plugin().requestLook(kDell, &look));
        plugin().keepForMonitor(kDell, c.code, c.value);
        hold->release();
        look->wait(-1);
        ASSERT_TRUE(waitUntil([&] { return ddcSupport(kDell) == c.found; }));
    }
    ASSERT_TRUE(waitUntil([&] { return monitor("dell-s2817q").feature(0x12)->current == 60; }));
    plugin().keepForMonitor(kDell, 0x10, 33);
    ASSERT_TRUE(waitUntil([&] { return monitor("dell-s2817q").feature(0x10)->current == 33; }));
    drainDdcThread();
    EXPECT_EQ(setVcpOf("dell-s2817q", 0x10), (std::vector<std::pair<int, int>>{{0x10, 33}}));
    EXPECT_EQ(setVcpOf("dell-s2817q", 0x12), (std::vector<std::pair<int, int>>{{0x12, 60}}));
    EXPECT_EQ(refusals.count.load(), 0);
    product().removeListener(VMK::kDataEventKind, VMK::kDdcPluginId, &refusals);
}

// The default machine: the DELL speaks DDC/CI, the AOC has none.
class DefaultDeskTest : public test::DdcPluginTest {
protected:
    static constexpr int kDell = 0x10001;
    static constexpr int kAoc = 0x10002;

    DefaultDeskTest() : DdcPluginTest(sim::defaultMachineDescription()) { clock().setStepped(true); }
};

TEST_F(DefaultDeskTest, AWriteToTheDellWhileTheAocIsEnumeratedLands)
{
    startProductWithoutWaiting();
    // The DELL enumerated (its last code read), the AOC's check under way.
    VMK::VCPInfo entry;
    ASSERT_TRUE(waitUntil([&] { return plugin().cachedVcp(kDell, 0x60, entry); }));
    ASSERT_EQ(ddcSupport(kAoc), std::nullopt);
    EXPECT_TRUE(ddc().setVcp(kDell, 0x10, 40, nullptr));
    ASSERT_TRUE(waitUntil([this] { return monitor("dell-s2817q").feature(0x10)->current == 40; }));
    EXPECT_EQ(ddcSupport(kAoc), false);
    EXPECT_EQ(ddcSupport(kDell), true);
}

} // namespace
