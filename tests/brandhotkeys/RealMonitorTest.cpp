// The brand's colour-mode hotkey on the simulated brand monitor through the program's DDC/CI
// plug-in: a press moves the monitor's own colour mode and names it in a balloon; a value the
// monitor ignores shows nothing; and a press while the DDC thread is about to publish a value
// read from the monitor never stalls the event bus.
#include "BrandHotkeysFixture.h"

#include "support/HoldJob.h"
#include "support/WaitUntil.h"

#include <IDdc.h>
#include <IVMKThread.h>

#include <sim/ddcci/DdcCiMonitors.h>
#include <sim/Desktop.h>
#include <sim/ddcci/DdcCiResponder.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using test::BrandHotkeysTest;

constexpr UINT kCtrlAlt = MOD_CONTROL | MOD_ALT;

using test::HoldJob;

class RealMonitorTest : public BrandHotkeysTest {
protected:
    RealMonitorTest() : BrandHotkeysTest(Ddc::Real) {}

    // Starts with the colour-mode list and reads the monitor's application key and colour mode
    // into the plug-in's cache, as the brand plug-in's enumeration and updates do.
    void startWithColourModes(const std::wstring& list)
    {
        store(L"colorModeSwitch", list);
        start();
        ddc = dynamic_cast<VMK::IDdc*>(product->getPlugin(VMK::kDdcPluginId));
        ASSERT_NE(ddc, nullptr);
        dell = static_cast<int>(currentDisplay());
        ASSERT_EQ(dell, static_cast<int>(displayNamed(L"DELL S2817Q")));
        int type = 0, maximum = 0, current = 0;
        ASSERT_TRUE(ddc->getVcpSync(dell, 0xC6, type, maximum, current));
        ASSERT_EQ(current, 0x83);
        ASSERT_TRUE(ddc->getVcpSync(dell, 0xDC, type, maximum, current));
        ASSERT_EQ(current, 13);
    }
    int monitorValue(uint8_t code)
    {
        return machine().component<sim::DdcCiMonitors>().responder("dell-s2817q")->feature(code)->current;
    }
    sim::DdcCiResponder& monitor() { return *machine().component<sim::DdcCiMonitors>().responder("dell-s2817q"); }

    VMK::IDdc* ddc = nullptr;
    int dell = 0;
};

TEST_F(RealMonitorTest, CtrlAltCMovesTheMonitorsColourModeAndNamesIt)
{
    startWithColourModes(L"13,17");
    press(kCtrlAlt, 'C');
    ASSERT_TRUE(test::waitUntil([&] { return tray().balloons().size() == 1; }));
    EXPECT_EQ(monitorValue(0xDC), 17);
    EXPECT_EQ(tray().balloons()[0].text, L"sRGB -> Racing");
}

TEST_F(RealMonitorTest, AModeTheMonitorDoesNotOfferShowsNoBalloon)
{
    // 21 is not among the monitor's colour modes: it acknowledges the write and keeps sRGB.
    startWithColourModes(L"13,21");
    press(kCtrlAlt, 'C');
    int type = 0, maximum = 0, current = 0;
    ASSERT_TRUE(ddc->queryVcp(dell, 0xDC, type, maximum, current));
    EXPECT_EQ(current, 13);
    EXPECT_EQ(monitorValue(0xDC), 13);
    EXPECT_TRUE(tray().balloons().empty());
}

// A press used to run its cycle inside the hotkey's event dispatch, holding the bus, and wait
// there for the DDC thread, which first had to publish a value it had read: each waited for
// the other for ever.
TEST_F(RealMonitorTest, APressWhileTheDdcThreadPublishesAReadNeverHoldsTheBus)
{
    startWithColourModes(L"13,17");
    auto hold = std::make_shared<HoldJob>();
    std::shared_ptr<VMK::WorkOperation> holding;
    ddc->post(dell, hold, &holding, VMK::IVMKThread::kPostPriority);
    ASSERT_TRUE(hold->waitUntilHeld());
    // The user turned the brightness at the monitor: the read queued behind the held job
    // finds a new value and publishes it as soon as the DDC thread runs again.
    ASSERT_TRUE(monitor().userSetValue(0x10, 30));
    int type = 0, maximum = 0, current = 0;
    std::shared_ptr<VMK::WorkOperation> reading;
    ASSERT_TRUE(ddc->getVcp(dell, 0x10, type, maximum, current, &reading, VMK::IVMKThread::kPostPriority));

    ASSERT_TRUE(machine().component<sim::Desktop>().pressHotkey(kCtrlAlt, 'C'));
    // The cycle has written the cache and now waits for the held DDC thread.
    ASSERT_TRUE(test::waitUntil([&] { return ddcEvents.contains(L"vcp220"); }));
    // Meanwhile the bus takes another event.
    std::atomic<bool> delivered{false};
    std::thread other([&] {
        VMK::DataEventArgs args(L"probe");
        product->fireDataEvent(VMK::kDisplaysPluginId, &args);
        delivered = true;
    });
    if (!test::waitUntil([&] { return delivered.load(); })) {
        // The main thread holds the bus while it waits for the DDC thread, which will wait for
        // the bus to publish its read: nothing can end this process's product any more.
        ADD_FAILURE() << "the hotkey's cycle holds the event bus while it waits for the DDC thread";
        std::fflush(stdout);
        std::_Exit(1);
    }
    hold->release();
    other.join();

    ASSERT_TRUE(test::waitUntil([&] { return tray().balloons().size() == 1; }));
    EXPECT_EQ(tray().balloons()[0].text, L"sRGB -> Racing");
    EXPECT_EQ(monitorValue(0xDC), 17);
    EXPECT_TRUE(test::waitUntil([&] { return ddcEvents.contains(L"vcp16"); }));
}

} // namespace
