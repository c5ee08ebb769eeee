// The Display page's controls for every monitor and the Desktop partition page's template,
// Identify and Customize, used as a person uses them on the default machine (the DELL S2817Q
// current, the AOC beside it): a turn chosen with the keyboard and rotated, the native
// resolution asked for, the screen and the current display chosen, the AOC made primary, the
// desktop duplicated and extended, the monitors identified; a template applied, the zones
// identified and the editor opened. Each followed on the machine or into the plug-in.
#include "PageControls.h"

#include "displays/ShownLayout.h"
#include "support/MonitorSource.h"

#include <DPEditToolbar.h>
#include <DPPlugin_TAVO.h>
#include <GridOverlays.h>
#include <IDisplay.h>
#include <IPlugin.h>
#include <presenter/CurrentProduct.h>

#include <sim/Desktop.h>
#include <sim/Displays.h>

#include <algorithm>

namespace test {
namespace {

class DisplayPartitionControlsTest : public PageControlsTest {
protected:
    size_t visibleWindowsOf(const std::wstring& className)
    {
        const auto windows = machine().component<sim::Desktop>().windows();
        return std::count_if(windows.begin(), windows.end(), [&](const sim::DesktopWindow& window) {
            return window.className == className && !window.messageOnly && window.visible;
        });
    }
    std::optional<Shown> shown(const std::wstring& monitor) { return shownOf(machine().component<sim::Displays>(), monitor); }
};

TEST_F(DisplayPartitionControlsTest, TheDisplayAndPartitionControlsReachTheMachineAndThePlugins)
{
    OPEN_SHELL();
    auto* displays = VMK::currentPlugin<VMK::IDisplay>(VMK::kDisplaysPluginId);
    auto* partition = VMK::currentPlugin<VMK::DPPlugin_TAVO>(VMK::kPartitionPluginId);
    ASSERT_NE(displays, nullptr);
    ASSERT_NE(partition, nullptr);
    ASSERT_TRUE(settles([&] { return partition->getState() == VMK::kPluginRunning; }));

    // The Desktop partition page: a template applied, the zones shown, the editor opened.
    ASSERT_TRUE(showPage("partition"));
    // Each of the menus' 22 layouts shows its picture: one the server does not find is dropped.
    EXPECT_TRUE(chromium().waitFor("Array.from(document.querySelectorAll('#dp-layouts img'))"
                                   ".filter(i => i.complete && i.naturalWidth > 0).length === 22"))
        << picturesNotLoaded();
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('dp-template').disabled"));
    ASSERT_TRUE(choose("#dp-template", "Three columns"));
    chromium().click("#dp-set-template");
    EXPECT_TRUE(settles([&] {
        DWORD type = 0;
        return partition->getTemplateType(1, type) && type == 3;
    }));
    EXPECT_TRUE(chromium().waitFor("document.getElementById('dp-template').value === '3'"));
    chromium().click("#dp-identify");
    EXPECT_TRUE(settles([&] { return visibleWindowsOf(VMK::GridOverlays::kClassName) >= 1; }));

    // The Display page: a quarter turn chosen with the keyboard and rotated, then turned back.
    ASSERT_TRUE(showPage("display"));
    ASSERT_TRUE(chromium().waitFor("document.getElementById('display-pnp').textContent === 'DEL40EE'")) << text("page-display");
    for (const auto& [angle, orientation] : {std::pair{"90°", sim::Orientation::Portrait},
                                             std::pair{"0°", sim::Orientation::Landscape}}) {
        SCOPED_TRACE(angle);
        ASSERT_TRUE(choose("#display-rotation", angle));
        chromium().click("#display-rotate");
        EXPECT_TRUE(settles([&, wanted = orientation] { return sourceSettingsOf(machine(), "dell-s2817q").orientation == wanted; }));
    }
    // The DELL shows its native resolution already: asked for it, nothing changes.
    const sim::SourceSettings before = sourceSettingsOf(machine(), "dell-s2817q");
    chromium().click("#display-native-apply");
    EXPECT_TRUE(chromium().waitFor("document.getElementById('display-native-answer').textContent === 'unchanged'"));
    EXPECT_EQ(sourceSettingsOf(machine(), "dell-s2817q"), before);

    // The AOC's screen chosen, then the AOC as the current display, made primary.
    const std::string aocScreen = optionWith("display-screen", "2270");
    ASSERT_FALSE(aocScreen.empty()) << chromium().evaluate("document.getElementById('display-screen').innerText").dump();
    ASSERT_TRUE(choose("#display-screen", aocScreen));
    VMK::DisplayInfo aoc;
    std::list<VMK::DisplayInfo> active;
    ASSERT_TRUE(displays->getActiveDisplayInfos(active));
    for (const VMK::DisplayInfo& record : active) {
        if (record.modelId.rfind(L"AOC", 0) == 0)
            aoc = record;
    }
    ASSERT_NE(aoc.displayId, 0u);
    EXPECT_TRUE(settles([&] { return displays->getCurrentScreen() == displays->getScreenId(2); }))
        << displays->getCurrentScreen();
    const std::string aocName = optionWith("display-current", "2270");
    ASSERT_TRUE(choose("#display-current", aocName));
    EXPECT_TRUE(settles([&] { return displays->getCurrentDisplay() == aoc.displayId; }));
    EXPECT_TRUE(chromium().waitFor("document.getElementById('display-pnp').textContent.startsWith('AOC')"));
    chromium().click("#display-primary");
    EXPECT_TRUE(settles([&] {
        const std::optional<Shown> place = shown(L"aoc-2270w");
        return place && place->x == 0 && place->y == 0;
    })) << *shown(L"aoc-2270w");

    // Duplicated, then extended again.
    chromium().click("#display-clone");
    EXPECT_TRUE(settles([&] { return shown(L"dell-s2817q") && shown(L"dell-s2817q")->monitors == 2; }));
    chromium().click("#display-extend");
    EXPECT_TRUE(settles([&] { return shown(L"dell-s2817q") && shown(L"dell-s2817q")->monitors == 1; }));

    // Each monitor shows its number.
    chromium().click("#display-identify");
    EXPECT_TRUE(settles([&] { return visibleWindowsOf(L"vmkDisplayIndetifyWindowClass") == 2; }));

    // Back to the partition page: Customize opens the editor over the current screen.
    ASSERT_TRUE(showPage("partition"));
    chromium().click("#dp-customize");
    EXPECT_TRUE(settles([] {
        VMK::DPEditToolbar* toolbar = VMK::DPEditToolbar::current();
        return toolbar != nullptr && IsWindowVisible(toolbar->window());
    }));

    EXPECT_EQ(problems(), "");
}

} // namespace
} // namespace test
