// Writes held for a monitor that leaves the desktop reach that monitor alone: two monitors without
// an EDID, whose identities are made of their display ids, and a Dell that a switch between
// computers replaces with another monitor on the same display.
#include "DdcPluginFixture.h"
#include "RefusedWriteLog.h"

#include "support/TestEdids.h"

#include <sim/Displays.h>
#include <sim/Machine.h>

#include <mutex>
#include <tuple>
#include <vector>

namespace {

constexpr int kFirstDisplay = 0x10001;
constexpr int kSecondDisplay = 0x10002;
constexpr int kDellDisplay = 0x10003;

using test::kBrightness;
using test::kInputSource;
using test::RefusedWriteLog;

// A monitor busy for 3 s after an input switch, with brightness at `brightness`.
std::string switchingMonitor(const char* id, const std::string& edid, int brightness, bool connected = true)
{
    return std::string(R"(<monitor id=")") + id + R"(")" + (connected ? "" : R"( connected="false")") + ">" +
           (edid.empty() ? "" : "<edid>" + test::edidHex(edid) + "</edid>") +
           R"(<ddcci vcp-version="2.1"><capabilities>(prot(monitor)type(LCD)model(X)vcp(10 60(0F 11) DF)mccs_ver(2.1))</capabilities>)"
           R"(<vcp code="10" max="100" current=")" +
           std::to_string(brightness) +
           R"("/><vcp code="60" kind="non-continuous" max="0x11" current="0x0F" values="0F 11" busy-ms="3000"/>)"
           "</ddcci></monitor>";
}

// Two monitors without an EDID, a Dell, and a monitor not plugged in that a plugging puts on the
// first free source: the one the Dell left.
std::string departingDeskDescription()
{
    return R"(<machine name="departing-desk"><displays><adapter name="NVIDIA GeForce RTX 3060" sources="3">)" +
           switchingMonitor("plain-first", "", 75) + switchingMonitor("plain-second", "", 55) +
           switchingMonitor("dell", "004_Dell_DELA07B", 75) +
           switchingMonitor("other", "008_Acer_ACR054F", 70, false) + "</adapter></displays></machine>";
}


class DepartingMonitorsTest : public test::DdcPluginTest {
protected:
    DepartingMonitorsTest() : DdcPluginTest(departingDeskDescription())
    {
        clock().setStepped(true);
        // The product hears of display changes, as the program does.
        startProductWithTimers();
        product().addListener(VMK::kDataEventKind, VMK::kDdcPluginId, &refusedWrites);
    }
    ~DepartingMonitorsTest() override
    {
        product().removeListener(VMK::kDataEventKind, VMK::kDdcPluginId, &refusedWrites);
    }

    sim::Displays& displays() { return machine().component<sim::Displays>(); }
    int monitorHolds(const std::string& id, int code) { return monitor(id).feature(static_cast<uint8_t>(code))->current; }
    // The display's input switched, and brightness `value` asked while the monitor switches:
    // the brightness is held.
    void holdBrightness(int display, int value)
    {
        readIntoCache(display, kBrightness);
        ASSERT_TRUE(ddc().setVcp(display, kInputSource, 0x11, nullptr));
        Sleep(230);
        ASSERT_TRUE(ddc().setVcp(display, kBrightness, value, nullptr));
        Sleep(70);
        drainDdcThread();
    }
    // Plugs the monitor in and waits until the plug-in has enumerated it and sent it what was
    // kept for it.
    void plugAndWaitForItsEnumeration(const wchar_t* id)
    {
        pluginStates.clear();
        displays().plug(id);
        ASSERT_TRUE(waitUntil([&] { return !pluginStates.states().empty(); }));
        drainDdcThread();
    }
    // What the listeners were last given of the display's brightness; -1 for nothing.
    int brightnessShown(int display)
    {
        int last = -1;
        for (const test::VcpEvent& event : vcpEvents.events(L"vcp16"))
            if (event.display == display)
                last = event.current;
        return last;
    }

    RefusedWriteLog refusedWrites;
};

TEST_F(DepartingMonitorsTest, AMonitorWithoutAnEdidGivesUpItsHeldWriteAsItLeavesAndTheNextOnItsDisplayGetsNothing)
{
    holdBrightness(kFirstDisplay, 40);
    clearBusLog("plain-first");
    clearBusLog("plain-second");
    const uint64_t unpluggedMs = clock().nowMs();
    displays().unplug(L"plain-first");
    displays().unplug(L"plain-second");
    Sleep(1000);
    drainDdcThread();
    // Told as it leaves, long before the bound a monitor with an identity of its own is waited for.
    const std::vector<std::tuple<int, int, int, uint64_t>> refused = refusedWrites.events();
    EXPECT_EQ(refused.size(), 1u);
    for (const auto& [display, code, value, toldMs] : refused) {
        EXPECT_EQ(std::make_tuple(display, code, value), std::make_tuple(kFirstDisplay, kBrightness, 40));
        EXPECT_LT(toldMs, unpluggedMs + 1000);
    }
    EXPECT_EQ(brightnessShown(kFirstDisplay), 75);

    // The second, back first, is shown on the first one's display, under the identity the first
    // had: it keeps its own brightness.
    plugAndWaitForItsEnumeration(L"plain-second");
    ASSERT_EQ(ddcSupport(kFirstDisplay), std::optional<bool>(true));
    Sleep(3000);
    drainDdcThread();
    EXPECT_TRUE(setVcpOf("plain-second", kBrightness).empty());
    EXPECT_EQ(monitorHolds("plain-second", kBrightness), 55);
    EXPECT_TRUE(setVcpOf("plain-first", kBrightness).empty());
    EXPECT_EQ(refusedWrites.events().size(), 1u);
}

TEST_F(DepartingMonitorsTest, AHeldWriteOfAMonitorThatNeverComesBackIsRefusedAndToldAfterThirtySeconds)
{
    holdBrightness(kDellDisplay, 40);
    const uint64_t unpluggedMs = clock().nowMs();
    displays().unplug(L"dell");
    Sleep(29000);
    drainDdcThread();
    EXPECT_TRUE(refusedWrites.events().empty());
    vcpEvents.clear();
    Sleep(2000);
    drainDdcThread();
    ASSERT_EQ(refusedWrites.events().size(), 1u);
    const auto [display, code, value, toldMs] = refusedWrites.events().front();
    EXPECT_EQ(std::make_tuple(display, code, value), std::make_tuple(kDellDisplay, kBrightness, 40));
    EXPECT_GE(toldMs, unpluggedMs + 30000);
    EXPECT_LE(toldMs, unpluggedMs + 31000);
    // Gone, it is no display any more: its name tells which monitor it was.
    EXPECT_EQ(refusedWrites.monitors(), std::vector<std::wstring>{L"DELL U2412M"});
    // The listeners get back what it had before.
    EXPECT_EQ(brightnessShown(kDellDisplay), 75);

    // Plugged in again later, it is not sent what was given up.
    clearBusLog("dell");
    plugAndWaitForItsEnumeration(L"dell");
    EXPECT_TRUE(setVcpOf("dell", kBrightness).empty());
    EXPECT_EQ(monitorHolds("dell", kBrightness), 75);
}

TEST_F(DepartingMonitorsTest, AMonitorSwitchedToAnotherComputerGetsItsHeldWriteBackAndTheOneShownMeanwhileNothing)
{
    holdBrightness(kDellDisplay, 40);
    // The switch shows the other monitor on the Dell's display, then the Dell again.
    displays().unplug(L"dell");
    Sleep(1000);
    plugAndWaitForItsEnumeration(L"other");
    ASSERT_EQ(ddcSupport(kDellDisplay), std::optional<bool>(true));
    Sleep(3000);
    drainDdcThread();
    EXPECT_TRUE(setVcpOf("other", kBrightness).empty());
    EXPECT_EQ(monitorHolds("other", kBrightness), 70);

    displays().unplug(L"other");
    Sleep(1000);
    plugAndWaitForItsEnumeration(L"dell");
    ASSERT_TRUE(waitUntil([&] { return monitorHolds("dell", kBrightness) == 40; }));
    EXPECT_EQ(setVcpOf("dell", kBrightness), (std::vector<std::pair<int, int>>{{kBrightness, 40}}));
    EXPECT_TRUE(setVcpOf("other", kBrightness).empty());
    EXPECT_TRUE(refusedWrites.events().empty());
}

} // namespace
