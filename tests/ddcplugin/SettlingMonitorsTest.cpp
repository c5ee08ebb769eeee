// The program's DDC/CI plug-in on monitors that need time after a write
// (sim/machines/settling-monitors.xml): one that answers nothing for a while after an input switch,
// one that answers "busy" meanwhile, one that leaves the desktop meanwhile, and ones that ignore a
// write that comes too soon after the one before.
#include "DdcPluginFixture.h"
#include "RefusedWriteLog.h"
#include "support/BrandDesk.h"

#include <sim/Displays.h>

#include <algorithm>
#include <mutex>
#include <tuple>
#include <vector>

namespace {

constexpr int kSwitching = 0x10001;
constexpr int kNeighbour = 0x10002;
constexpr int kSlowSwitching = 0x10003;
constexpr int kHasty = 0x10004;
constexpr int kStubborn = 0x10005;
constexpr int kNullBusy = 0x10006;

using test::kBrightness;
using test::kInputSource;
using test::RefusedWriteLog;
constexpr int kOtherInput = 0x11;


class SettlingMonitorsTest : public test::DdcPluginTest {
protected:
    // `withHiddenWindow`: the product hears of display changes, as the program does.
    explicit SettlingMonitorsTest(bool withHiddenWindow = false) : DdcPluginTest(test::shippedMachine("settling-monitors"))
    {
        clock().setStepped(true);
        if (withHiddenWindow)
            startProductWithTimers();
        else
            startProduct();
        product().addListener(VMK::kDataEventKind, VMK::kDdcPluginId, &refusedWrites);
    }
    ~SettlingMonitorsTest() override
    {
        product().removeListener(VMK::kDataEventKind, VMK::kDdcPluginId, &refusedWrites);
    }

    // When the monitor's bus saw the first Set VCP of the code.
    uint64_t firstWriteMs(const std::string& id, int code)
    {
        for (const test::Request& request : requests(id))
            if (request.opcode == 0x03 && !request.data.empty() && request.data[0] == code)
                return request.timeMs;
        ADD_FAILURE() << id << " saw no write of VCP " << code;
        return 0;
    }
    int monitorHolds(const std::string& id, int code) { return monitor(id).feature(static_cast<uint8_t>(code))->current; }
    // Waits until the listeners were last given `value` of the display's brightness: a refusal is
    // told before the value the monitor holds is published.
    bool brightnessShownAs(int display, int value)
    {
        return waitUntil([&] {
            const std::vector<test::VcpEvent> shown = vcpEvents.events(L"vcp16");
            return !shown.empty() && shown.back().display == display && shown.back().current == value;
        });
    }

    RefusedWriteLog refusedWrites;
};

TEST_F(SettlingMonitorsTest, SettingsAfterAnInputSwitchLandOnceTheMonitorAnswersWhileItsNeighbourIsNotHeldUp)
{
    readIntoCache(kSwitching, kBrightness);
    clearBusLog("switching");
    clearBusLog("neighbour");
    ASSERT_TRUE(ddc().setVcp(kSwitching, kInputSource, kOtherInput, nullptr));
    Sleep(230);
    // Brightness moved twice while the monitor switches: the newer value is the one it gets.
    EXPECT_TRUE(ddc().setVcp(kSwitching, kBrightness, 60, nullptr));
    Sleep(100);
    // Kept for the monitor, which gets it later: the caller hears that it went well.
    EXPECT_TRUE(ddc().setVcpSync(kSwitching, kBrightness, 45));
    const uint64_t neighbourAskedMs = clock().nowMs();
    EXPECT_TRUE(ddc().setVcp(kNeighbour, kBrightness, 30, nullptr));

    // The neighbour is written at once, not after the switching monitor.
    ASSERT_TRUE(waitUntil([&] { return monitorHolds("neighbour", kBrightness) == 30; }));
    EXPECT_LE(firstWriteMs("neighbour", kBrightness), neighbourAskedMs + 300);

    ASSERT_TRUE(waitUntil([&] { return monitorHolds("switching", kBrightness) == 45; }));
    drainDdcThread();
    const uint64_t switchedMs = firstWriteMs("switching", kInputSource);
    EXPECT_EQ(monitorHolds("switching", kInputSource), kOtherInput);
    // Sent once, after the 3 s the monitor needs, and not long after it answers again.
    EXPECT_EQ(setVcpOf("switching", kBrightness), (std::vector<std::pair<int, int>>{{kBrightness, 45}}));
    const uint64_t landedMs = firstWriteMs("switching", kBrightness);
    EXPECT_GE(landedMs, switchedMs + 3000);
    EXPECT_LE(landedMs, switchedMs + 4000);
    EXPECT_TRUE(refusedWrites.events().empty());
    const std::vector<test::VcpEvent> shown = vcpEvents.events(L"vcp16");
    const auto last = std::find_if(shown.rbegin(), shown.rend(), [](const test::VcpEvent& event) {
        return event.display == kSwitching;
    });
    ASSERT_NE(last, shown.rend());
    EXPECT_EQ(last->current, 45);
}

TEST_F(SettlingMonitorsTest, SettingsHeldThroughABusyTimeLeaveInTheOrderTheyWereLastAsked)
{
    readIntoCache(kSwitching, kBrightness);
    clearBusLog("switching");
    ASSERT_TRUE(ddc().setVcp(kSwitching, kInputSource, 17, nullptr));
    Sleep(230);
    // Brightness for input 17, then back to input 15 and a brightness for it: 60 belongs to
    // input 15, and must not land while the monitor still shows 17.
    EXPECT_TRUE(ddc().setVcp(kSwitching, kBrightness, 45, nullptr));
    Sleep(100);
    EXPECT_TRUE(ddc().setVcp(kSwitching, kInputSource, 15, nullptr));
    Sleep(100);
    EXPECT_TRUE(ddc().setVcp(kSwitching, kBrightness, 60, nullptr));

    ASSERT_TRUE(waitUntil([&] { return monitorHolds("switching", kBrightness) == 60; }));
    drainDdcThread();
    std::vector<std::pair<int, int>> writes;
    std::vector<uint64_t> times;
    for (const test::Request& request : requests("switching"))
        if (request.opcode == 0x03 && request.data.size() == 3) {
            writes.emplace_back(request.data[0], request.data[1] << 8 | request.data[2]);
            times.push_back(request.timeMs);
        }
    ASSERT_EQ(writes, (std::vector<std::pair<int, int>>{{kInputSource, 17}, {kInputSource, 15}, {kBrightness, 60}}));
    // Each after the 3 s the switch before it keeps the monitor busy.
    EXPECT_GE(times[1], times[0] + 3000);
    EXPECT_GE(times[2], times[1] + 3000);
    EXPECT_EQ(monitorHolds("switching", kInputSource), 15);
    EXPECT_TRUE(refusedWrites.events().empty());
}

TEST_F(SettlingMonitorsTest, AHeldSettingIsRefusedAndToldWhenTheMonitorStaysBusyPastTheBound)
{
    readIntoCache(kSlowSwitching, kBrightness);
    clearBusLog("slow-switching");
    ASSERT_TRUE(ddc().setVcp(kSlowSwitching, kInputSource, kOtherInput, nullptr));
    Sleep(230);
    vcpEvents.clear();
    // Two values held: the newer is the one refused, and the page gets back what the monitor had
    // before both.
    EXPECT_TRUE(ddc().setVcp(kSlowSwitching, kBrightness, 60, nullptr));
    Sleep(100);
    EXPECT_TRUE(ddc().setVcp(kSlowSwitching, kBrightness, 45, nullptr));

    ASSERT_TRUE(waitUntil([&] { return !refusedWrites.events().empty(); }));
    const uint64_t switchedMs = firstWriteMs("slow-switching", kInputSource);
    const std::vector<std::tuple<int, int, int, uint64_t>> refused = refusedWrites.events();
    ASSERT_EQ(refused.size(), 1u);
    const auto [display, code, value, toldMs] = refused[0];
    EXPECT_EQ(std::make_tuple(display, code, value), std::make_tuple(kSlowSwitching, kBrightness, 45));
    EXPECT_GE(toldMs, switchedMs + 10000);
    EXPECT_LE(toldMs, switchedMs + 11000);
    // Never sent; the page is given back the value the monitor still has.
    EXPECT_TRUE(setVcpOf("slow-switching", kBrightness).empty());
    EXPECT_EQ(monitorHolds("slow-switching", kBrightness), 40);
    EXPECT_TRUE(brightnessShownAs(kSlowSwitching, 40));

    // Given up is not shut out: once it answers, a new setting lands.
    Sleep(static_cast<DWORD>(switchedMs + 15500 - clock().nowMs()));
    EXPECT_TRUE(ddc().setVcp(kSlowSwitching, kBrightness, 55, nullptr));
    EXPECT_TRUE(waitUntil([&] { return monitorHolds("slow-switching", kBrightness) == 55; }));
}

TEST_F(SettlingMonitorsTest, TheLastValueOfADragIsSentOnceMoreWhenTheMonitorHoldsAnother)
{
    struct Case {
        const char* monitor;
        int display;
        int holds;    // what the monitor ends with, and the page shows
        size_t reads; // the reads of brightness after the writes
        std::vector<int> shown; // the brightness the listeners hear of: the writes', then the monitor's
    };
    const Case cases[] = {
        // Ignores 50 and 30 as they come within a second of 70; takes 30 when it comes again, and
        // the read-back after it agrees.
        {"hasty", kHasty, 30, 2, {70, 50, 30}},
        // Ignores the second 30 as well. The read-back after it, 1.5 s later, may be a slow
        // panel's old answer: it is not shown, and 5 s after the person's write of 30 (not after
        // the one sent again) the monitor is read once more and believed.
        {"stubborn", kStubborn, 70, 3, {70, 50, 30, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.monitor);
        readIntoCache(c.display, kBrightness);
        clearBusLog(c.monitor);
        vcpEvents.clear();
        // Each value reaches the monitor within a second of the first.
        for (const int value : {70, 50, 30}) {
            EXPECT_TRUE(ddc().setVcp(c.display, kBrightness, value, nullptr));
            Sleep(300);
        }
        // The read-back after the burst, the value sent once more, and the read-backs after it.
        ASSERT_TRUE(waitUntil([&] { return getVcpOf(c.monitor, kBrightness).size() >= 2; }));
        Sleep(7000);
        drainDdcThread();
        EXPECT_EQ(setVcpOf(c.monitor, kBrightness),
                  (std::vector<std::pair<int, int>>{{kBrightness, 70}, {kBrightness, 50}, {kBrightness, 30},
                                                    {kBrightness, 30}}));
        const std::vector<test::Request> reads = getVcpOf(c.monitor, kBrightness);
        EXPECT_EQ(reads.size(), c.reads);
        if (reads.size() == 3) {
            std::vector<uint64_t> writtenMs;
            for (const test::Request& request : requests(c.monitor))
                if (request.opcode == 0x03 && !request.data.empty() && request.data[0] == kBrightness)
                    writtenMs.push_back(request.timeMs);
            ASSERT_EQ(writtenMs.size(), 4u);
            EXPECT_GE(reads[2].timeMs, writtenMs[2] + 5000);
            EXPECT_LE(reads[2].timeMs, writtenMs[2] + 5500);
        }
        EXPECT_EQ(monitorHolds(c.monitor, kBrightness), c.holds);
        VMK::VCPInfo entry;
        ASSERT_TRUE(plugin().cachedVcp(c.display, kBrightness, entry));
        EXPECT_EQ(entry.current, c.holds);
        std::vector<int> shown;
        for (const test::VcpEvent& event : vcpEvents.events(L"vcp16"))
            shown.push_back(event.current);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(SettlingMonitorsTest, AMonitorThatAnswersBusyGetsNothingUntilItAnswersWithAValue)
{
    readIntoCache(kNullBusy, kBrightness);
    clearBusLog("null-busy");
    ASSERT_TRUE(ddc().setVcp(kNullBusy, kInputSource, kOtherInput, nullptr));
    Sleep(230);
    EXPECT_TRUE(ddc().setVcp(kNullBusy, kBrightness, 45, nullptr));

    ASSERT_TRUE(waitUntil([&] { return monitorHolds("null-busy", kBrightness) == 45; }));
    drainDdcThread();
    const uint64_t switchedMs = firstWriteMs("null-busy", kInputSource);
    EXPECT_EQ(monitorHolds("null-busy", kInputSource), kOtherInput);
    // It was asked while it switched, and said it was busy: nothing went before its 3.1 s were over.
    const std::vector<test::Request> questions = getVcpOf("null-busy", 0xDF);
    ASSERT_FALSE(questions.empty());
    EXPECT_LT(questions.front().timeMs, switchedMs + 3100);
    EXPECT_EQ(setVcpOf("null-busy", kBrightness), (std::vector<std::pair<int, int>>{{kBrightness, 45}}));
    EXPECT_GE(firstWriteMs("null-busy", kBrightness), switchedMs + 3100);
    EXPECT_LE(firstWriteMs("null-busy", kBrightness), switchedMs + 4500);
    EXPECT_TRUE(refusedWrites.events().empty());
}

TEST_F(SettlingMonitorsTest, AnInputSwitchTheMonitorIgnoredIsNotSentASecondTime)
{
    clearBusLog("hasty");
    EXPECT_TRUE(ddc().setVcp(kHasty, kBrightness, 60, nullptr));
    Sleep(300);
    // Within a second of the brightness: acknowledged and ignored.
    EXPECT_TRUE(ddc().setVcp(kHasty, kInputSource, kOtherInput, nullptr));
    Sleep(5000);
    drainDdcThread();
    // Read back, and found on the other input: a switch acts, it is not sent again.
    EXPECT_FALSE(getVcpOf("hasty", kInputSource).empty());
    EXPECT_EQ(setVcpOf("hasty", kInputSource), (std::vector<std::pair<int, int>>{{kInputSource, kOtherInput}}));
    EXPECT_EQ(monitorHolds("hasty", kInputSource), 0x0F);
    EXPECT_EQ(monitorHolds("hasty", kBrightness), 60);
}

// The switching monitor drops off the desktop for 7.2 s, 300 ms after its input switch, with a
// brightness held for it, as many monitors do when their input changes.
class LeavingMonitorTest : public SettlingMonitorsTest {
protected:
    LeavingMonitorTest() : SettlingMonitorsTest(true) {}
    sim::Displays& displays() { return machine().component<sim::Displays>(); }
};

TEST_F(LeavingMonitorTest, ItsHeldSettingWaitsForItsReturnAndIsRefusedWithTheValueBeforeWhenItComesBackSilent)
{
    struct Case {
        const char* what;
        bool silentOnReturn;
        int brightness; // set while it switches
        int before;     // what it had
    };
    for (const Case& c : {Case{"back and answering", false, 45, 40}, Case{"back without DDC/CI", true, 55, 45}}) {
        SCOPED_TRACE(c.what);
        readIntoCache(kSwitching, kBrightness);
        clearBusLog("switching");
        vcpEvents.clear();
        const size_t refusedBefore = refusedWrites.events().size();
        const uint64_t switchedMs = clock().nowMs();
        ASSERT_TRUE(ddc().setVcp(kSwitching, kInputSource, c.silentOnReturn ? 0x0F : kOtherInput, nullptr));
        Sleep(230);
        EXPECT_TRUE(ddc().setVcp(kSwitching, kBrightness, c.brightness, nullptr));
        Sleep(70);
        displays().unplug(L"switching");
        // Long past the busy bound after the switch: its setting waits for it all the same.
        Sleep(static_cast<DWORD>(switchedMs + 7500 - clock().nowMs()));
        EXPECT_EQ(refusedWrites.events().size(), refusedBefore);
        if (c.silentOnReturn)
            silence("switching");
        const uint64_t backMs = clock().nowMs();
        displays().plug(L"switching");

        if (!c.silentOnReturn) {
            ASSERT_TRUE(waitUntil([&] { return monitorHolds("switching", kBrightness) == c.brightness; }));
            drainDdcThread();
            EXPECT_EQ(setVcpOf("switching", kBrightness),
                      (std::vector<std::pair<int, int>>{{kBrightness, c.brightness}}));
            // Once enumerated, about 5 s after its return.
            EXPECT_GE(firstWriteMs("switching", kBrightness), backMs + 5000);
            EXPECT_EQ(refusedWrites.events().size(), refusedBefore);
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return refusedWrites.events().size() > refusedBefore; }));
        const auto [display, code, value, toldMs] = refusedWrites.events().back();
        EXPECT_EQ(std::make_tuple(display, code, value), std::make_tuple(kSwitching, kBrightness, c.brightness));
        EXPECT_GE(toldMs, backMs + 5000);
        EXPECT_TRUE(setVcpOf("switching", kBrightness).empty());
        // The cache forgot it when it left; the listeners still get what it had before.
        EXPECT_TRUE(brightnessShownAs(kSwitching, c.before));
    }
}

} // namespace
