// The displays plug-in as other plug-ins use it, built by a product over the desk machine:
// the argument rule, screens and clone groups, idle monitors, EDIDs, the current display and
// screen with their stored identities and events, and the native resolution.
#include "DisplaysProduct.h"

#include <IPlugin.h>
#include <ProductKey.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <list>

namespace {

using test::kAoc;
using test::kBenq;
using test::kDell;
using test::kPanel;
using test::kPlain;
using VMK::DisplayInfo;
using VMK::DisplaysManager;

const std::wstring kPanelUid = L"BOE07E7 (00000001)";
const std::wstring kDellUid = L"DEL40EE (J42MC774133I)";
const std::wstring kPlainUid = L"Plug & Play Display (10005)";
const std::wstring kAocUid = L"AOC2270 (ANWG71A000322)";

std::vector<unsigned> idsOf(const std::list<DisplayInfo>& records)
{
    std::vector<unsigned> ids;
    for (const DisplayInfo& record : records)
        ids.push_back(static_cast<unsigned>(record.displayId));
    return ids;
}

class DisplaysManagerTest : public test::DisplaysTest {};

TEST_F(DisplaysManagerTest, StartsRunningWithTheFirstDisplayCurrent)
{
    EXPECT_EQ(plugin->getState(), VMK::kPluginRunning);
    std::wstring name;
    EXPECT_TRUE(dynamic_cast<DisplaysManager*>(plugin)->getName(name));
    EXPECT_EQ(name, L"DisplaysManager");
    EXPECT_EQ(displaysPlugin->getCurrentDisplay(), kPanel);
    EXPECT_EQ(displaysPlugin->getCurrentScreen(), kPanel);
    EXPECT_EQ(setting(DisplaysManager::kDisplaySetting), kPanelUid);
    EXPECT_NE(dynamic_cast<VMK::IDisplayEdid*>(plugin), nullptr);
}

TEST_F(DisplaysManagerTest, AnArgumentIsTheCurrentDisplayAPositionOrAnId)
{
    ASSERT_EQ(displaysPlugin->setCurrentDisplay(kDell), kDell);
    // Active displays in id order: panel, dell, plain, benq.
    const struct {
        DWORD argument;
        DWORD id;
        int index;
    } cases[] = {
        {0, kDell, 2},       {1, kPanel, 1},      {2, kDell, 2},        {3, kPlain, 3},
        {4, kBenq, 4},       {5, kDell, 2},       {0xFFFF, kDell, 2},   {kPanel, kPanel, 1},
        {kAoc, kAoc, 1},     {0x10000, 0x10000, 1}, {0x30009, 0x30009, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(displaysPlugin->resolveDisplay(c.argument), c.id) << std::hex << c.argument;
        EXPECT_EQ(displaysPlugin->getDisplayIndex(c.argument), c.index) << std::hex << c.argument;
    }

    DisplayInfo record;
    EXPECT_TRUE(displaysPlugin->getDisplayInfo(3, record));
    EXPECT_EQ(record.displayId, static_cast<std::int32_t>(kPlain));
    record.displayId = 7;
    EXPECT_FALSE(displaysPlugin->getDisplayInfo(0x30009, record));
    EXPECT_EQ(record.displayId, 7);
}

TEST_F(DisplaysManagerTest, ACloneGroupSharesOneScreen)
{
    std::list<DisplayInfo> screens;
    ASSERT_TRUE(displaysPlugin->getScreenInfos(screens));
    EXPECT_EQ(idsOf(screens), (std::vector<unsigned>{kPanel, kDell, kPlain}));

    EXPECT_EQ(dynamic_cast<DisplaysManager*>(plugin)->screenOf(kBenq), kPanel);
    EXPECT_EQ(dynamic_cast<DisplaysManager*>(plugin)->screenOf(kDell), kDell);
    EXPECT_EQ(displaysPlugin->getScreenIndex(kBenq), 1);
    EXPECT_EQ(displaysPlugin->getScreenIndex(kPanel), 1);
    EXPECT_EQ(displaysPlugin->getScreenIndex(kPlain), 3);
    EXPECT_EQ(displaysPlugin->getScreenIndex(kAoc), 1);
    EXPECT_EQ(displaysPlugin->getScreenId(0), kPanel);
    EXPECT_EQ(displaysPlugin->getScreenId(1), kPanel);
    EXPECT_EQ(displaysPlugin->getScreenId(3), kPlain);
    EXPECT_EQ(displaysPlugin->getScreenId(4), 0u);
    DisplayInfo record;
    EXPECT_TRUE(displaysPlugin->getScreenInfo(2, record));
    EXPECT_EQ(record.displayId, static_cast<std::int32_t>(kDell));
    EXPECT_FALSE(displaysPlugin->getScreenInfo(4, record));

    // The back end's key lives with the screen's record; the other member is no screen.
    EXPECT_TRUE(displaysPlugin->setBackendKey(kPanel, 11, 12));
    std::int32_t key[2] = {0, 0};
    EXPECT_TRUE(displaysPlugin->getBackendKey(kPanel, key));
    EXPECT_EQ(key[0], 11);
    EXPECT_EQ(key[1], 12);
    EXPECT_FALSE(displaysPlugin->getBackendKey(kBenq, key));

    // Choosing the other member keeps the screen and makes that member the current display.
    events.take();
    EXPECT_EQ(displaysPlugin->setCurrentScreen(kBenq), kPanel);
    EXPECT_EQ(displaysPlugin->getCurrentDisplay(), kPanel);
    EXPECT_TRUE(events.take().empty());
    EXPECT_EQ(displaysPlugin->setCurrentDisplay(kBenq), kBenq);
    EXPECT_EQ(displaysPlugin->getCurrentScreen(), kPanel);
    EXPECT_EQ(events.take(), (std::vector<std::wstring>{L"control_disp_changed"}));
}

TEST_F(DisplaysManagerTest, AnIdleMonitorIsListedOnlyAmongAllDisplays)
{
    std::list<DisplayInfo> records{DisplayInfo{}};
    ASSERT_TRUE(displaysPlugin->getActiveDisplayInfos(records));
    EXPECT_EQ(idsOf(records), (std::vector<unsigned>{kPanel, kDell, kPlain, kBenq}));
    ASSERT_TRUE(displaysPlugin->getDisplayInfos(false, records));
    EXPECT_EQ(idsOf(records), (std::vector<unsigned>{kPanel, kDell, kPlain, kBenq}));
    ASSERT_TRUE(displaysPlugin->getDisplayInfos(true, records));
    EXPECT_EQ(idsOf(records), (std::vector<unsigned>{kPanel, kDell, kPlain, kAoc, kBenq}));
    ASSERT_TRUE(displaysPlugin->getAllDisplayInfos(records));
    EXPECT_EQ(idsOf(records), (std::vector<unsigned>{kPanel, kDell, kPlain, kAoc, kBenq}));

    EXPECT_EQ(displaysPlugin->findByUid(kAocUid, false), 0u);
    EXPECT_EQ(displaysPlugin->findByUid(kAocUid, true), kAoc);
    EXPECT_EQ(displaysPlugin->findByUid(kDellUid, false), kDell);
    EXPECT_EQ(displaysPlugin->findByUid(L"", true), 0u);
    EXPECT_EQ(displaysPlugin->findByModelSerial(L"AOC2270", L"ANWG71A000322", false), 0u);
    EXPECT_EQ(displaysPlugin->findByModelSerial(L"AOC2270", L"ANWG71A000322", true), kAoc);

    // It is no screen: choosing it changes nothing.
    EXPECT_EQ(displaysPlugin->setCurrentScreen(kAoc), kPanel);
    // It can still be the current display.
    EXPECT_EQ(displaysPlugin->setCurrentDisplay(kAoc), kAoc);
}

TEST_F(DisplaysManagerTest, EdidsAreKeptPerDisplay)
{
    const std::vector<unsigned char> dell = test::edidBytes("021_Dell_DEL40EE");
    BYTE buffer[256];
    std::fill(std::begin(buffer), std::end(buffer), BYTE{0xAA});
    EXPECT_TRUE(displaysPlugin->getEdid(kDell, buffer, sizeof(buffer)));
    EXPECT_TRUE(std::equal(buffer, buffer + 128, dell.begin()));
    EXPECT_EQ(buffer[128], 0xAA);
    EXPECT_TRUE(displaysPlugin->getEdid(kDell, buffer, 0));
    EXPECT_FALSE(displaysPlugin->getEdid(kPlain, buffer, sizeof(buffer)));

    EXPECT_EQ(displaysPlugin->findByEdid(dell.data(), 128), kDell);
    EXPECT_EQ(displaysPlugin->findByEdid(dell.data(), 127), 0u);
    EXPECT_EQ(displaysPlugin->findByEdid(dell.data(), static_cast<DWORD>(dell.size())), 0u);
    EXPECT_EQ(displaysPlugin->findByEdid(test::edidBytes("055_AOC_AOC2270").data(), 128), 0u); // idle

    std::wstring text;
    auto* decoders = dynamic_cast<VMK::IDisplayEdid*>(plugin);
    EXPECT_TRUE(decoders->getMonitorName(dell.data(), text));
    EXPECT_EQ(text, L"DELL S2817Q");
    DisplayInfo record;
    ASSERT_TRUE(displaysPlugin->getDisplayInfo(kPlain, record));
    displaysPlugin->getUid(record, text);
    EXPECT_EQ(text, kPlainUid);
}

TEST_F(DisplaysManagerTest, ChoosingTheCurrentDisplayAndScreenIsStoredAndAnnounced)
{
    events.take();
    EXPECT_EQ(displaysPlugin->setCurrentDisplay(kDell), kDell);
    EXPECT_EQ(displaysPlugin->getCurrentScreen(), kDell);
    EXPECT_EQ(setting(DisplaysManager::kDisplaySetting), kDellUid);
    EXPECT_EQ(setting(DisplaysManager::kScreenSetting), kDellUid);
    EXPECT_EQ(events.take(), (std::vector<std::wstring>{L"control_disp_changed"}));

    // The display that is current already, or one that does not exist: nothing written or fired.
    ASSERT_TRUE(product->setString(VMK::IStorage::kUserScope, DisplaysManager::kDisplaySetting, L"untouched"));
    EXPECT_EQ(displaysPlugin->setCurrentDisplay(kDell), kDell);
    EXPECT_EQ(displaysPlugin->setCurrentDisplay(0x70007), kDell);
    EXPECT_EQ(setting(DisplaysManager::kDisplaySetting), L"untouched");
    EXPECT_TRUE(events.take().empty());

    // A new screen takes the display with it.
    EXPECT_EQ(displaysPlugin->setCurrentScreen(3), kPlain);
    EXPECT_EQ(displaysPlugin->getCurrentDisplay(), kPlain);
    EXPECT_EQ(setting(DisplaysManager::kDisplaySetting), kPlainUid);
    EXPECT_EQ(setting(DisplaysManager::kScreenSetting), kPlainUid);
    EXPECT_EQ(events.take(), (std::vector<std::wstring>{L"control_disp_changed", L"control_screen_changed"}));
}

TEST_F(DisplaysManagerTest, TheCurrentDisplayAndScreenSurviveARestart)
{
    displaysPlugin->setCurrentDisplay(kDell);
    stopProduct();
    sim::Machine::restart();
    startProduct();
    EXPECT_EQ(displaysPlugin->getCurrentDisplay(), kDell);
    EXPECT_EQ(displaysPlugin->getCurrentScreen(), kDell);

    // A stored choice that names no active display gives way to the first display, and is
    // overwritten.
    ASSERT_TRUE(product->setString(VMK::IStorage::kUserScope, DisplaysManager::kDisplaySetting, kAocUid));
    stopProduct();
    sim::Machine::restart();
    startProduct();
    EXPECT_EQ(displaysPlugin->getCurrentDisplay(), kPanel);
    EXPECT_EQ(setting(DisplaysManager::kDisplaySetting), kPanelUid);
    // The screen is still the stored one.
    EXPECT_EQ(displaysPlugin->getCurrentScreen(), kDell);
}

TEST_F(DisplaysManagerTest, TheStoredScreenIsFoundByItsModel)
{
    const struct {
        const wchar_t* stored;
        DWORD screen;
    } cases[] = {
        {L"DEL40EE (another serial)", kDell},
        {L"BNQ7F05 (FCD00807SL0)", kPanel}, // a clone-group member: its group's screen
        {L"AOC2270 (ANWG71A000322)", kPanel}, // idle: the current display's screen
        {L"Plug & Play Display (10005)", kPanel}, // no model to find it by
        {L"", kPanel},
    };
    for (const auto& c : cases) {
        stopProduct();
        sim::Machine::restart();
        VMK::SettingsStorage storage;
        ASSERT_TRUE(storage.setStringAt(VMK::IStorage::kUserScope, VMK::kProductKey, DisplaysManager::kScreenSetting,
                                        c.stored));
        startProduct();
        EXPECT_EQ(displaysPlugin->getCurrentScreen(), c.screen) << std::wstring(c.stored).size();
    }
}

TEST_F(DisplaysManagerTest, NativeResolutionOnlyWhenTheSizeDiffers)
{
    auto modeOf = [this](const wchar_t* monitor) {
        const sim::DisplayState state = displays().state();
        const size_t index = *state.findMonitor(monitor);
        return state.sources[*state.monitors[index].source].current.mode;
    };

    // The Dell shows its native mode already.
    EXPECT_FALSE(displaysPlugin->setNativeResolution(kDell));
    ASSERT_EQ(displays().setMode(L"dell", sim::DisplayMode{1920, 1080, 60}), sim::LayoutError::None);
    EXPECT_TRUE(displaysPlugin->setNativeResolution(kDell));
    EXPECT_EQ(modeOf(L"dell"), (sim::DisplayMode{3840, 2160, 60}));

    // Turned on its side, the native size is the current one.
    ASSERT_EQ(displays().setOrientation(L"dell", sim::Orientation::Portrait), sim::LayoutError::None);
    EXPECT_FALSE(displaysPlugin->setNativeResolution(kDell));

    // No EDID: 1024x768 at 60 Hz, which the monitor lacks; the size alone is taken.
    EXPECT_TRUE(displaysPlugin->setNativeResolution(kPlain));
    EXPECT_EQ(modeOf(L"plain"), (sim::DisplayMode{1024, 768, 75}));

    // An idle monitor shows no mode to compare with; it is not switched on.
    EXPECT_FALSE(displaysPlugin->setNativeResolution(kAoc));
    EXPECT_FALSE(displays().state().monitors[*displays().state().findMonitor(L"aoc")].source);
}

} // namespace
