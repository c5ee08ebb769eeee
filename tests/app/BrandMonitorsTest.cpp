// The brand's monitors as the program sees them through its own displays and DDC/CI plug-ins:
// the tray menu's entries, the colour-mode commands reaching the monitors, the colour mode
// written to all of them, and the support address's display count.
#include "AppFixture.h"
#include "support/BrandDesk.h"

#include <BrandMonitors.h>
#include <ProductBrandDisplays.h>
#include <ProductKey.h>
#include <ProductPlugins.h>

#include <IContextMenu.h>
#include <IHdr.h>
#include <IPlugin.h>

#include <sim/Displays.h>
#include <sim/ShellLaunches.h>
#include <sim/Text.h>
#include <sim/ddcci/DdcCiMonitors.h>

#include <algorithm>

namespace {

using test::AppTest;
using test::RunningInstance;

class BrandMonitorsTest : public AppTest {
protected:
    // A moderate speed: the monitors' DDC/CI timing runs on the machine clock, and the waits
    // below must leave a loaded host enough wall time for it.
    BrandMonitorsTest() : AppTest(5.0, test::brandDesk()) {}

    void SetUp() override
    {
        instance_ = std::make_unique<RunningInstance>(L"startup_folder", &displays_, VMK::productBuilders());
        ASSERT_TRUE(instance_->waitUntilRunning());
    }

    void TearDown() override { instance_.reset(); }

    std::vector<std::wstring> trayMenu() { return AppTest::trayMenu(instance_->window()); }

    std::optional<uint16_t> colourMode(const std::string& monitor)
    {
        auto* responder = machine().component<sim::DdcCiMonitors>().responder(monitor);
        if (!responder)
            return std::nullopt;
        const auto feature = responder->feature(0xDC);
        return feature ? std::optional<uint16_t>(feature->current) : std::nullopt;
    }

    // Sends a command to the hidden window. A colour mode for a monitor whose enumeration is
    // still under way is kept and written once it is done, so its effect is waited for.
    void command(WPARAM id) { SendMessageW(instance_->window(), WM_COMMAND, id, 0); }
    bool reaches(const std::string& monitor, uint16_t mode)
    {
        return waitUntil([&] { return colourMode(monitor) == mode; });
    }

    VMK::ProductBrandDisplays displays_;
    std::unique_ptr<RunningInstance> instance_;
};

TEST_F(BrandMonitorsTest, TheTrayMenuOffersEachBrandMonitorsFamilyOfModesWithItsCurrentOneChecked)
{
    const std::vector<std::wstring> expected{
        L"Technical Support=3248", L"Check for Update=3249", L"-",
        L"1 - JYT27Q >", L"  Cinema=66568", L"  Scenery=66566", L"  sRGB=66561*", L"  User=66569",
        L"  Racing=66565", L"  RTS/RPG=66567", L"  FPS=66562",
        L"2 - QXM32 >", L"  Standard=132106", L"  Scenery=132102", L"  sRGB=132097", L"  Theater=132107",
        L"  Game=132108", L"  Night View=132109*", L"  Reading=132110", L"  Darkroom=132111",
        L"-", L"About=3250", L"Exit=3247"};
    // The monitors' capabilities and modes arrive from the DDC/CI thread: the menu settles.
    // Meanwhile a mode not yet read is checked nowhere, never as "Standard" (0).
    std::vector<std::wstring> menu;
    bool wrongCheck = false;
    EXPECT_TRUE(waitUntil(
        [&] {
            menu = trayMenu();
            wrongCheck = wrongCheck || std::count(menu.begin(), menu.end(), L"  Standard=132106*") > 0;
            return menu == expected;
        },
        20000));
    EXPECT_EQ(menu, expected);
    EXPECT_FALSE(wrongCheck);

    DWORD seen = 0;
    DWORD size = sizeof(seen);
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, VMK::kProductKey, L"CommericalConnected", RRF_RT_REG_DWORD, nullptr,
                           &seen, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(seen, 1u);
}

// The shell's menu and other processes send these commands too, for any display: a monitor whose
// application key keeps its colour modes closed is not written.
TEST_F(BrandMonitorsTest, AColourModeCommandReachesTheMonitorItNamesWhereItsKeyOpensColourModes)
{
    ASSERT_TRUE(waitUntil([&] { return trayMenu().size() > 4; }, 20000));
    // The keys are taken from the DDC/CI cache only: read them into it first.
    VMK::IDdc* ddc = VMK::productDdc();
    ASSERT_NE(ddc, nullptr);
    for (int display : {0x10001, 0x10002, 0x10003}) {
        int type = 0, maximum = 0, current = 0;
        ASSERT_TRUE(ddc->getVcpSync(display, 0xC6, type, maximum, current)) << std::hex << display;
    }
    command((2 << 16) | 1036); // Game on the second display
    EXPECT_TRUE(reaches("commercial", 21)) << colourMode("commercial").value_or(0);
    // Scenery, a mode the other maker's monitor lists, leaves it as it is (its application key is
    // 0); the write after it, queued behind any it would have had, shows it had none.
    command((3 << 16) | 1030);
    // The brand starts on its last monitor (the commercial one); the user moves to the first.
    ASSERT_EQ(VMK::productDisplays()->setCurrentDisplay(1), 0x10001u);
    command(1026); // FPS on the current display
    EXPECT_TRUE(reaches("gaming", 19)) << colourMode("gaming").value_or(0);
    EXPECT_EQ(colourMode("other"), 3);
    EXPECT_EQ(colourMode("commercial"), 21);
    // Nor is it written as the current display.
    ASSERT_EQ(VMK::productDisplays()->setCurrentDisplay(3), 0x10003u);
    command(1030);
    command((1 << 16) | 1025); // sRGB on the first display
    EXPECT_TRUE(reaches("gaming", 13)) << colourMode("gaming").value_or(0);
    EXPECT_EQ(colourMode("other"), 3);
}

TEST_F(BrandMonitorsTest, TheColourModeForAllGoesToTheMonitorsWhoseKeyOpensThem)
{
    ASSERT_TRUE(waitUntil([&] { return trayMenu().size() > 4; }, 20000));
    // A brand monitor is listed once its enumeration has read its colour modes.
    std::list<int> listed;
    EXPECT_TRUE(waitUntil([&] { return VMK::ListBrandDisplays(listed) == 2; }));
    EXPECT_EQ(listed, (std::list<int>{0x10001, 0x10002}));
    // The keys are taken from the DDC/CI cache only: read them into it first.
    VMK::IDdc* ddc = VMK::productDdc();
    ASSERT_NE(ddc, nullptr);
    for (int display : {0x10001, 0x10002, 0x10003}) {
        int type = 0, maximum = 0, current = 0;
        ASSERT_TRUE(ddc->getVcpSync(display, 0xC6, type, maximum, current)) << std::hex << display;
    }
    VMK::SetDisplayModeAll(24);
    EXPECT_TRUE(waitUntil([&] { return colourMode("gaming") == 24 && colourMode("commercial") == 24; }));
    EXPECT_EQ(colourMode("other"), 3);
}

TEST_F(BrandMonitorsTest, TheSupportAddressCountsTheActiveDisplays)
{
    ASSERT_TRUE(waitUntil([&] { return trayMenu().size() > 4; }, 20000));
    command(3248);
    const std::vector<sim::ShellLaunch> launches = machine().component<sim::ShellLaunches>().launches();
    ASSERT_EQ(launches.size(), 1u);
    const std::wstring& address = launches.back().file;
    EXPECT_NE(address.find(L"&MFG0=KWZ&PNP0=KWZ2701"), std::wstring::npos) << sim::toUtf8(address);
    EXPECT_NE(address.find(L"&MFG1=KWZ&PNP1=KWZ3201"), std::wstring::npos) << sim::toUtf8(address);
    EXPECT_NE(address.find(L"&COUNT=3"), std::wstring::npos) << sim::toUtf8(address);
}

// The shell menu is built on the product's worker and asks each brand display's HDR state there,
// while the HDR watch ticks on the main thread (sped up here) and a monitor switches HDR on and
// off. Under the thread sanitizer any access to the watch's state that no lock orders shows; a
// question about a display without a state must not add one under a tick's feet either.
class HdrAcrossThreadsTest : public AppTest {
protected:
    HdrAcrossThreadsTest() : AppTest(kFast, test::brandDesk()) {}

    VMK::ProductBrandDisplays displays_;
};

TEST_F(HdrAcrossThreadsTest, MenuBuildsOnTheWorkerRunAgainstTheHdrTicks)
{
    RunningInstance instance(L"startup_folder", &displays_, VMK::productBuilders());
    ASSERT_TRUE(instance.waitUntilRunning());
    VMK::IProduct* product = instance.app()->product();
    ASSERT_NE(product, nullptr);
    auto* hdr = dynamic_cast<VMK::IHdr*>(product->getPlugin(VMK::kDisplaysPluginId));
    auto* menu = dynamic_cast<VMK::IContextMenu*>(product->getPlugin(VMK::kContextMenuPluginId));
    ASSERT_NE(hdr, nullptr);
    ASSERT_NE(menu, nullptr);

    sim::Displays& screens = machine().component<sim::Displays>();
    constexpr DWORD kGaming = 0x10001;
    bool on = false;
    // Ten ticks of the watch.
    const uint64_t until = clock().nowMs() + 30000;
    for (DWORD round = 0; clock().nowMs() < until; ++round) {
        if (round % 64 == 0)
            screens.setHdr(L"gaming", on = !on);
        menu->update();
        // As a build on the worker asks: displays with a state, and ids the watch never saw.
        hdr->isHdrEnabled(kGaming + round % 4);
        hdr->isHdrEnabled(0x20000 + round);
    }
    EXPECT_TRUE(waitUntil([&] { return hdr->isHdrEnabled(kGaming) == on; }));
    EXPECT_FALSE(hdr->isHdrEnabled(0x20001));
}

} // namespace
