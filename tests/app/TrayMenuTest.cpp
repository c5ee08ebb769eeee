// The tray menu as the machine recorded it when shown, for the monitors and settings of each
// scenario, and what its choices do.
#include "AppFixture.h"
#include "FakeBrandDisplays.h"

#include <PartitionServices.h>
#include <ProductKey.h>

#include <sim/PopupMenus.h>

namespace {

using test::AppTest;
using test::FakeBrandDisplays;
using test::FakeNeighbours;
using test::RunningInstance;

VMK::ColourModeDisplay gamingDisplay(int index, DWORD current)
{
    VMK::ColourModeDisplay display;
    display.index = index;
    display.name = L"Display " + std::to_wstring(index);
    display.currentMode = current;
    return display;
}

class AppTrayMenuTest : public AppTest {
protected:
    // The menu a right click on the icon of a running instance shows, line by line.
    std::vector<std::wstring> menuOf(const VMK::TrayMenuFacts& facts)
    {
        displays_.facts = facts;
        if (!instance_) {
            instance_ = std::make_unique<RunningInstance>(L"startup_folder", &displays_);
            EXPECT_TRUE(instance_->waitUntilRunning());
        }
        return trayMenu(instance_->window());
    }

    void setTaskTray(DWORD value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, VMK::kProductKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, L"TaskTray", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
        RegCloseKey(key);
    }

    FakeBrandDisplays displays_;
    std::unique_ptr<RunningInstance> instance_;
};

const std::vector<std::wstring> kGamingModesOfOne{
    L"-", L"Cinema=66568", L"Scenery=66566", L"sRGB=66561*", L"User=66569", L"Racing=66565",
    L"RTS/RPG=66567", L"FPS=66562", L"-"};

TEST_F(AppTrayMenuTest, WithoutBrandMonitorsOnlyAboutAndExit)
{
    EXPECT_EQ(menuOf({}), (std::vector<std::wstring>{L"About=3250", L"Exit=3247"}));
}

TEST_F(AppTrayMenuTest, TaskTrayOffLeavesOnlyExit)
{
    setTaskTray(0);
    VMK::TrayMenuFacts facts;
    facts.brandMonitorCount = 1;
    facts.colourModeDisplays = {gamingDisplay(1, 13)};
    EXPECT_EQ(menuOf(facts), (std::vector<std::wstring>{L"Exit=3247"}));
}

TEST_F(AppTrayMenuTest, OneBrandDisplayHasItsModesInTheMenuItself)
{
    VMK::TrayMenuFacts facts;
    facts.brandMonitorCount = 1;
    facts.colourModeDisplays = {gamingDisplay(1, 13)};
    std::vector<std::wstring> expected{L"Technical Support=3248", L"Check for Update=3249"};
    expected.insert(expected.end(), kGamingModesOfOne.begin(), kGamingModesOfOne.end());
    expected.insert(expected.end(), {L"About=3250", L"Exit=3247"});
    EXPECT_EQ(menuOf(facts), expected);
}

TEST_F(AppTrayMenuTest, TwoBrandDisplaysGetAPopupEachAndHdrLeavesOneOut)
{
    VMK::TrayMenuFacts facts;
    facts.brandMonitorCount = 3;
    VMK::ColourModeDisplay commercial = gamingDisplay(2, 22);
    commercial.commercial = true;
    VMK::ColourModeDisplay moba = gamingDisplay(1, 20);
    moba.mobaSupported = true;
    VMK::ColourModeDisplay hdr = gamingDisplay(3, 13);
    hdr.hdrOn = true;
    facts.colourModeDisplays = {moba, commercial, hdr};
    EXPECT_EQ(menuOf(facts), (std::vector<std::wstring>{
                                 L"Technical Support=3248", L"Check for Update=3249", L"-",
                                 L"Display 1 >", L"  Cinema=66568", L"  Scenery=66566", L"  sRGB=66561",
                                 L"  User=66569", L"  Racing=66565", L"  RTS/RPG=66567", L"  FPS=66562",
                                 L"  MOBA=66576*",
                                 L"Display 2 >", L"  Standard=132106", L"  Scenery=132102", L"  sRGB=132097",
                                 L"  Theater=132107", L"  Game=132108", L"  Night View=132109*",
                                 L"  Reading=132110", L"  Darkroom=132111",
                                 L"-", L"About=3250", L"Exit=3247"}));

    // The chosen mode reaches the display through the hidden window.
    machine().component<sim::PopupMenus>().chooseText({L"Display 2", L"Theater"});
    ASSERT_TRUE(tray().click(test::handleValue(instance_->window()), 128, sim::Click::Right));
    SendMessageW(instance_->window(), WM_NULL, 0, 0);
    EXPECT_TRUE(waitUntil([&] { return !displays_.writes().empty(); }));
    EXPECT_EQ(displays_.writes(), (std::vector<std::pair<int, DWORD>>{{2, 3}}));
}

// The layouts of one monitor's popup as menu lines.
std::vector<std::wstring> layoutLines(UINT monitor, std::initializer_list<int> layouts)
{
    std::vector<std::wstring> lines;
    for (int i : layouts)
        lines.push_back(L"    Layout " + std::to_wstring(i) + L"=" + std::to_wstring(0x3401 + monitor * 0x20 + i));
    return lines;
}

TEST_F(AppTrayMenuTest, ThePartitionsEntriesAreRenamedAndTrimmedWhereTheyExist)
{
    FakeNeighbours& fake = FakeNeighbours::get();
    VMK::DPPluginWindow = reinterpret_cast<HWND>(uintptr_t{0x1234});
    VMK::TrayMenuFacts facts;
    facts.brandMonitorCount = 1;
    const std::vector<std::wstring> tail{L"-", L"Technical Support=3248", L"Check for Update=3249", L"About=3250",
                                         L"Exit=3247"};

    // Disabled: the partition adds one item, and only it is renamed.
    std::vector<std::wstring> expected{L"Text 109=13312"};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(menuOf(facts), expected);

    // Enabled, on a machine with two monitors, the small model first: its six extra layouts
    // go, the other monitor keeps all of them; the renamed items keep their submenus and ids.
    fake.partitionEnabled = true;
    fake.partitionLayouts = 12;
    fake.partitionMonitors = {L"1 - TAVO JYT48D", L"2 - DELL S2817Q"};
    expected = {L"Text 106 >", L"  1 - TAVO JYT48D >"};
    for (const std::wstring& line : layoutLines(0, {0, 1, 2, 3, 10, 11}))
        expected.push_back(line);
    expected.push_back(L"  2 - DELL S2817Q >");
    for (const std::wstring& line : layoutLines(1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}))
        expected.push_back(line);
    expected.insert(expected.end(), {L"Text 107=13568", L"Text 108=13569"});
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(menuOf(facts), expected);

    // A monitor with fewer layouts loses only what it has past the fourth.
    fake.partitionLayouts = 5;
    expected = {L"Text 106 >", L"  1 - TAVO JYT48D >"};
    for (const std::wstring& line : layoutLines(0, {0, 1, 2, 3}))
        expected.push_back(line);
    expected.push_back(L"  2 - DELL S2817Q >");
    for (const std::wstring& line : layoutLines(1, {0, 1, 2, 3, 4}))
        expected.push_back(line);
    expected.insert(expected.end(), {L"Text 107=13568", L"Text 108=13569"});
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(menuOf(facts), expected);

    // A commercial monitor among them: the window list only, no partition entries.
    facts.anyMonitorCommercial = true;
    EXPECT_EQ(menuOf(facts).front(), L"Technical Support=3248");
    // A commercial monitor as the current display: no partition part and no renaming.
    facts.anyMonitorCommercial = false;
    facts.currentIsCommercial = true;
    EXPECT_EQ(menuOf(facts).front(), L"Technical Support=3248");
}

TEST_F(AppTrayMenuTest, ALeftClickShowsTheDialog)
{
    menuOf({});
    ASSERT_TRUE(tray().click(test::handleValue(instance_->window()), 128, sim::Click::Left));
    EXPECT_TRUE(waitUntil([] { return FakeNeighbours::get().guiShown == 1; })) << FakeNeighbours::get().guiShown;
}

} // namespace
