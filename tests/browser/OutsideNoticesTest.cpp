// What reaches the pages from outside them, on the default machine (the DELL S2817Q with DDC/CI,
// the AOC without): each change made where a person or another program makes it (the tray
// menu's partition commands, another program's hotkey, the desktop turned or set to another
// mode, the program's plug-ins telling of a file or a monitor) while the page is shown, and what
// the page then shows checked as a person reads it: displayed, in the words on the screen.
#include "PageControls.h"

#include <DPPlugin_TAVO.h>
#include <DataEventArgs.h>
#include <GammaSaveFailedEventArgs.h>
#include <IAppSync.h>
#include <DdcWriteRefusedEventArgs.h>
#include <IDisplay.h>
#include <IDisplaySettings.h>
#include <IDisplaySettings3.h>
#include <IPivot.h>
#include <IPlugin.h>
#include <PartitionMenuIds.h>
#include <PartitionServices.h>
#include <PlaytoneFileEventArgs.h>
#include <SystemEventId.h>
#include <WmNotificationArgs.h>
#include <presenter/CurrentProduct.h>

#include "support/BrandDesk.h"

#include <sim/Desktop.h>
#include <sim/Displays.h>
#include <sim/FileDialogs.h>

#include <algorithm>
#include <list>

namespace test {
namespace {

constexpr UINT kCtrlAlt = MOD_CONTROL | MOD_ALT;
constexpr int kF3 = VK_F1 + 2;
const wchar_t* const kDell = L"dell-s2817q";

class OutsideNoticesTest : public PageControlsTest {
protected:
    explicit OutsideNoticesTest(std::string description = {}) : PageControlsTest(std::move(description)) {}

    // The element's text as a person reads it (laid out, as styled), or "<not shown>" when it
    // is not displayed at all.
    std::string reads(const std::string& selector)
    {
        const nlohmann::json value = chromium().evaluate(readsScript(selector));
        return value.is_string() ? value.get<std::string>() : "<no answer>";
    }
    // True once the element reads `wanted`.
    bool showsText(const std::string& selector, const std::string& wanted)
    {
        return chromium().waitFor(readsScript(selector) + " === " + nlohmann::json(wanted).dump());
    }
    // True once the switch is displayed and set as `on` says.
    bool showsSwitch(const std::string& id, bool on)
    {
        return chromium().waitFor("((e) => e.checkVisibility() && e.checked === " + std::string(on ? "true" : "false") +
                                  ")(document.getElementById('" + id + "'))");
    }
    // Windows' broadcast of a display change, as the program's hidden window hands it to the
    // product (this fixture runs the product without that window).
    void displayChanged(int width, int height)
    {
        VMK::WmNotificationArgs broadcast(WM_DISPLAYCHANGE, 32, MAKELPARAM(width, height));
        product().fireSystemEvent(VMK::kDisplayChanged, &broadcast);
    }
    // A data event of one of the program's plug-ins, as the plug-in fires it.
    void fire(int plugin, VMK::DataEventArgs& event) { VMK::currentProduct()->fireDataEvent(plugin, &event); }

    static std::string readsScript(const std::string& selector)
    {
        return "((e) => !e ? '<no element>' : e.checkVisibility({opacityProperty: true, visibilityProperty: true}) ? "
               "e.innerText.trim() : '<not shown>')(document.querySelector(" +
               nlohmann::json(selector).dump() + "))";
    }
};

// About this PC, the Monitor page's labels and texts, the Colour-mode settings page's file
// outcomes and the status line.
TEST_F(OutsideNoticesTest, TheProgramsFactsAndItsPlugInsWordsReadAsTheyShould)
{
    OPEN_SHELL();

    // The system's language as the web links name it, the interface's as the pages name it.
    ASSERT_TRUE(showPage("about"));
    EXPECT_TRUE(showsText("#sysinfo_language", "ENU")) << reads("#sysinfo_language");
    EXPECT_TRUE(showsText("#ui-language", "en")) << reads("#ui-language");

    // The AOC, set through the program's gamma emulation: its values are what Monovue keeps,
    // and the page says why it has no presets and no colour-mode settings.
    auto* displays = VMK::currentPlugin<VMK::IDisplay>(VMK::kDisplaysPluginId);
    ASSERT_NE(displays, nullptr);
    const int dellId = static_cast<int>(displays->getCurrentDisplay());
    ASSERT_TRUE(showPage("monitor"));
    const std::string aoc = optionWith("monitor-current", "2270W");
    const std::string dell = optionWith("monitor-current", "DELL");
    ASSERT_FALSE(aoc.empty() || dell.empty()) << text("monitor-current");
    ASSERT_TRUE(choose("#monitor-current", aoc));
    EXPECT_TRUE(chromium().waitFor("/^Monovue keeps: \\d+$/.test(" + readsScript("#brightness-label ~ .answer") + ")"))
        << reads("#brightness-label ~ .answer");
    EXPECT_TRUE(showsText("#monitor-route", "This monitor does not speak DDC/CI: Monovue sets its picture through the "
                                            "graphics card's gamma ramp, and keeps its settings itself."))
        << reads("#monitor-route");
    EXPECT_TRUE(showsText("#preset-unsupported", "Presets keep values a monitor holds over DDC/CI; for this monitor "
                                                 "Monovue keeps its settings itself."))
        << reads("#preset-unsupported");
    // Its settings file could not be written: the page says what that means for the person;
    // another monitor's failure, told after it, is not this one's.
    const int aocId = static_cast<int>(displays->getCurrentDisplay());
    ASSERT_NE(aocId, dellId);
    const std::string aocUnsaved = "Monovue could not save this monitor's setting to C:\\ProgramData\\Monovue\\aoc.xml: "
                                   "the screen shows it, but Monovue will not start with it.";
    VMK::GammaSaveFailedEventArgs unsaved(aocId, L"C:\\ProgramData\\Monovue\\aoc.xml");
    fire(VMK::kGammaPluginId, unsaved);
    EXPECT_TRUE(showsText("#monitor-save-failed", aocUnsaved)) << reads("#monitor-save-failed");
    VMK::GammaSaveFailedEventArgs otherUnsaved(dellId, L"C:\\ProgramData\\Monovue\\dell.xml");
    fire(VMK::kGammaPluginId, otherUnsaved);
    // A value the monitor did not take, told on the status line after it.
    VMK::DdcWriteRefusedEventArgs refused(aocId, 0x10, 101);
    fire(VMK::kDdcPluginId, refused);
    EXPECT_TRUE(showsText("#status", "The monitor did not take the value.")) << reads("#status");
    EXPECT_EQ(reads("#monitor-save-failed"), aocUnsaved);
    // One reason for the AOC: the Colour-mode settings page gives the words a colour mode sent
    // to it is refused with.
    ASSERT_TRUE(showPage("colourmodes"));
    EXPECT_TRUE(showsText("#playtone-unsupported", "This monitor does not take colour modes from Monovue."))
        << reads("#playtone-unsupported");
    EXPECT_EQ(reads("#playtone-controls"), "<not shown>");
    EXPECT_EQ(chromium().evaluate("window.external.setData('ddc.vcp220', '3')"), false);
    EXPECT_TRUE(showsText("#status", "Colour mode was not changed: This monitor does not take colour modes from Monovue."))
        << reads("#status");

    // The DELL again: its values are the monitor's own report.
    ASSERT_TRUE(showPage("monitor"));
    ASSERT_TRUE(choose("#monitor-current", dell));
    EXPECT_TRUE(chromium().waitFor("/^Monitor reports: \\d+$/.test(" + readsScript("#brightness-label ~ .answer") + ")"))
        << reads("#brightness-label ~ .answer");
    EXPECT_EQ(reads("#monitor-route"), "<not shown>");
    EXPECT_EQ(reads("#monitor-save-failed"), "<not shown>");

    // The colour-mode settings: the DELL keeps its colour modes closed, and the page says so in
    // place of its controls; an export's end the plug-in tells still shows beneath.
    ASSERT_TRUE(showPage("colourmodes"));
    EXPECT_TRUE(showsText("#playtone-unsupported", "This monitor does not take colour modes from Monovue."))
        << reads("#playtone-unsupported");
    EXPECT_EQ(reads("#playtone-controls"), "<not shown>");
    const std::wstring file = L"C:\\Users\\User\\Documents\\dell.txml";
    VMK::PlaytoneFileEventArgs unwritten(VMK::PlaytoneFileEventArgs::kExportKey);
    unwritten.path = file;
    unwritten.reason = L"C:\\Users\\User\\Documents\\dell.txml could not be written: access is denied.";
    fire(VMK::kPresetPluginId, unwritten);
    EXPECT_TRUE(showsText("#playtone-answer",
                          "Not exported: C:\\Users\\User\\Documents\\dell.txml could not be written: access is denied."))
        << reads("#playtone-answer");
    EXPECT_EQ(problems(), "");
}

// The Rotation, Display, Desktop partition and Hotkeys pages, each changed from outside while
// it is shown.
TEST_F(OutsideNoticesTest, ChangesMadeOutsideThePagesShowOnThemWhileTheyAreShown)
{
    OPEN_SHELL();
    auto& displays = machine().component<sim::Displays>();

    // Rotation: the desktop turned in Windows' settings, then the monitor's own automatic pivot
    // switched on again outside the page (the page's switch turned it off).
    ASSERT_TRUE(showPage("rotation"));
    ASSERT_TRUE(showsText("#pivot-orient-value", "0°")) << reads("#pivot-orient-value");
    ASSERT_EQ(displays.setOrientation(kDell, sim::Orientation::Portrait), sim::LayoutError::None);
    displayChanged(2160, 3840);
    EXPECT_TRUE(showsText("#pivot-orient-value", "90°")) << reads("#pivot-orient-value");
    ASSERT_EQ(displays.setOrientation(kDell, sim::Orientation::Landscape), sim::LayoutError::None);
    displayChanged(3840, 2160);
    EXPECT_TRUE(showsText("#pivot-orient-value", "0°")) << reads("#pivot-orient-value");
    ASSERT_TRUE(showsSwitch("pivot-en_auto", true));
    chromium().click("#pivot-en_auto");
    ASSERT_TRUE(showsText("#pivot-osd_en_auto", "not available")) << reads("#pivot-osd_en_auto");
    auto* pivot = dynamic_cast<VMK::IPivot*>(VMK::currentProduct()->getPlugin(VMK::kPivotPluginId));
    ASSERT_NE(pivot, nullptr);
    // Switched on again from outside the page; the pivot plug-in's poll, whose own conditions
    // are the pivot tests' concern, tells of it as it does when the monitor's report changes.
    ASSERT_TRUE(pivot->setPivotEnabled(0, true));
    VMK::DataEventArgs availability(L"enable_auto_pivot_changed");
    fire(VMK::kPivotPluginId, availability);
    EXPECT_TRUE(showsText("#pivot-osd_en_auto", "available")) << reads("#pivot-osd_en_auto");

    // Display: another program sets the DELL's mode.
    ASSERT_TRUE(showPage("display"));
    ASSERT_TRUE(showsText("#display-current-res", "3840 × 2160")) << reads("#display-current-res");
    ASSERT_EQ(displays.setMode(kDell, sim::DisplayMode{1920, 1080, 60, 32}), sim::LayoutError::None);
    displayChanged(1920, 1080);
    EXPECT_TRUE(showsText("#display-current-res", "1920 × 1080")) << reads("#display-current-res");
    EXPECT_TRUE(showsText("#status", "The displays changed.")) << reads("#status");
    EXPECT_TRUE(showsText("#display-is-native", "no")) << reads("#display-is-native");
    // The current display chosen elsewhere in the program (another page, the tray): the page
    // follows it and back.
    auto* plugin = VMK::currentPlugin<VMK::IDisplay>(VMK::kDisplaysPluginId);
    ASSERT_NE(plugin, nullptr);
    const DWORD dellId = plugin->getCurrentDisplay();
    std::list<VMK::DisplayInfo> active;
    ASSERT_TRUE(plugin->getActiveDisplayInfos(active));
    const auto aoc = std::find_if(active.begin(), active.end(), [&](const VMK::DisplayInfo& record) { return record.displayId != dellId; });
    ASSERT_NE(aoc, active.end());
    const std::string dellDescription = reads("#display-desc");
    plugin->setCurrentDisplay(aoc->displayId);
    EXPECT_TRUE(chromium().waitFor(readsScript("#display-desc") + ".includes('2270')")) << reads("#display-desc");
    plugin->setCurrentDisplay(dellId);
    EXPECT_TRUE(showsText("#display-desc", dellDescription)) << reads("#display-desc");
    // So is the current screen.
    const std::string shownScreen = "((e) => e.checkVisibility() ? e.options[e.selectedIndex].textContent : '<not shown>')"
                                    "(document.getElementById('display-screen'))";
    const std::string dellScreen = chromium().evaluate(shownScreen).get<std::string>();
    ASSERT_EQ(plugin->setCurrentScreen(aoc->displayId), aoc->displayId);
    EXPECT_TRUE(chromium().waitFor(shownScreen + " !== " + nlohmann::json(dellScreen).dump()))
        << chromium().evaluate(shownScreen).dump();
    plugin->setCurrentScreen(dellId);
    EXPECT_TRUE(chromium().waitFor(shownScreen + " === " + nlohmann::json(dellScreen).dump()))
        << chromium().evaluate(shownScreen).dump();

    // Desktop partition: switched on and off from the tray menu, a layout chosen there.
    auto* partition = VMK::currentPlugin<VMK::DPPlugin_TAVO>(VMK::kPartitionPluginId);
    ASSERT_NE(partition, nullptr);
    ASSERT_TRUE(settles([&] { return partition->getState() == VMK::kPluginRunning && VMK::DPPluginWindow != nullptr; }));
    ASSERT_TRUE(showPage("partition"));
    ASSERT_TRUE(showsSwitch("dp-en_dp", false));
    for (const auto& step : {std::pair{VMK::kEnableCommand, true}, std::pair{VMK::kDisableCommand, false}}) {
        // A lambda may not capture a structured binding in C++20 as CI's clang reads it.
        const bool on = step.second;
        ASSERT_TRUE(PostMessageW(VMK::DPPluginWindow, WM_COMMAND, step.first, 0));
        EXPECT_TRUE(settles([&] { return partition->isEnabled() == on; })) << on;
        EXPECT_TRUE(showsSwitch("dp-en_dp", on)) << on;
    }
    partition->setLayout(partition->resolveMonitor(0), 4);
    EXPECT_TRUE(showsText("#dp-layout-current", "Four quarters")) << reads("#dp-layout-current");
    // Only the layout in use is outlined among the layouts; one chosen on the page after the
    // tray's change reaches the plug-in and takes the outline.
    const std::string outlined = "Array.from(document.querySelectorAll('#dp-layouts label')).filter(l => "
                                 "getComputedStyle(l).outlineStyle !== 'none' && parseFloat(getComputedStyle(l).outlineWidth) > 0)"
                                 ".map(l => l.textContent.trim()).join('|')";
    EXPECT_EQ(chromium().evaluate(outlined), "Four quarters");
    chromium().click("#dp-layouts input[value='1']");
    EXPECT_TRUE(settles([&] { return partition->getLayout(partition->resolveMonitor(0)) == 1; }));
    EXPECT_TRUE(showsText("#dp-layout-current", "Two columns")) << reads("#dp-layout-current");
    EXPECT_EQ(chromium().evaluate(outlined), "Two columns");

    // Hotkeys: a combination another program holds, pressed and saved, is told as in use.
    ASSERT_TRUE(machine().component<sim::Desktop>().claimHotkey(kCtrlAlt, kF3, 4242, 0x4242));
    ASSERT_TRUE(showPage("hotkeys"));
    ASSERT_TRUE(showsText("#hotkey-combo-crosshair", "Ctrl + Alt + P")) << reads("#hotkey-combo-crosshair");
    EXPECT_EQ(reads("#hotkeys-capturing"), "");
    chromium().click("#hotkey-change-crosshair");
    EXPECT_TRUE(showsText("#hotkeys-capturing", "Capturing keys: hotkeys are paused.")) << reads("#hotkeys-capturing");
    chromium().pressWithCtrlAlt("F3", kF3);
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('hotkey-save-crosshair').disabled"));
    chromium().click("#hotkey-save-crosshair");
    // The combination it had stays registered, and the page says why the new one is not.
    EXPECT_TRUE(showsText("#hotkey-combo-crosshair", "Ctrl + Alt + P")) << reads("#hotkey-combo-crosshair");
    EXPECT_TRUE(machine().component<sim::Desktop>().pressHotkey(kCtrlAlt, 'P'));
    EXPECT_TRUE(showsText("#hotkey-state-crosshair", "The combination is in use elsewhere"))
        << reads("#hotkey-state-crosshair");
    EXPECT_TRUE(showsText("#hotkeys-capturing", "")) << reads("#hotkeys-capturing");
    // Set again by another instance of the program, which tells this one's window to show it.
    auto* hotkeys = dynamic_cast<VMK::IDisplaySettings*>(plugin);
    ASSERT_NE(hotkeys, nullptr);
    ASSERT_TRUE(hotkeys->registerHotkey(3, kCtrlAlt, 'Q', L"Ctrl + Alt + Q"));
    ASSERT_TRUE(PostMessageW(dialog().hwnd(), WM_COMMAND, 3263, 0));
    EXPECT_TRUE(showsText("#hotkey-combo-crosshair", "Ctrl + Alt + Q")) << reads("#hotkey-combo-crosshair");
    // The rows still act after that notice: the switch, Add and Remove reach the plug-in, and
    // Change captures keys until Cancel.
    auto* features = dynamic_cast<VMK::IDisplaySettings3*>(plugin);
    ASSERT_NE(features, nullptr);
    const auto crosshairOn = [&] {
        bool on = false;
        return features->isHotkeyEnabled(1, &on) && on;
    };
    const bool wasOn = crosshairOn();
    chromium().click("#hotkey-enable-crosshair");
    EXPECT_TRUE(settles([&] { return crosshairOn() != wasOn; }));
    const auto crosshairCycles = [&](const std::wstring& value) {
        std::wstring list;
        features->getCycleList(1, list);
        return (L"," + list + L",").find(L"," + value + L",") != std::wstring::npos;
    };
    typeInto("hotkey-value-crosshair", "42");
    chromium().click("#hotkey-add-crosshair");
    EXPECT_TRUE(settles([&] { return crosshairCycles(L"42"); }));
    chromium().click("#hotkey-remove-crosshair");
    EXPECT_TRUE(settles([&] { return !crosshairCycles(L"42"); }));
    chromium().click("#hotkey-change-crosshair");
    EXPECT_TRUE(showsText("#hotkeys-capturing", "Capturing keys: hotkeys are paused.")) << reads("#hotkeys-capturing");
    chromium().click("#hotkey-cancel-crosshair");
    EXPECT_TRUE(showsText("#hotkeys-capturing", "")) << reads("#hotkeys-capturing");
    EXPECT_TRUE(showsText("#hotkey-combo-crosshair", "Ctrl + Alt + Q")) << reads("#hotkey-combo-crosshair");

    // Application sync: a program added outside the page (a drop on the tray's window) joins the
    // list. Its file is not on this machine, so it has no icon: its initial stands in, and no
    // picture is asked for that is not there.
    auto* appSync = VMK::currentPlugin<VMK::IAppSync>(VMK::kAppSyncPluginId);
    ASSERT_NE(appSync, nullptr);
    ASSERT_TRUE(showPage("appsync"));
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('appsync-refresh').disabled"));
    const std::string notesRow = "#appsync-list li[data-id] .appsync-name";
    EXPECT_EQ(chromium().evaluate("String(document.querySelectorAll('" + notesRow + "').length)"), "0");
    ASSERT_TRUE(appSync->addApp(L"Notebook", L"c:\\tools\\notebook.exe"));
    appSync->notifySettingChanged();
    EXPECT_TRUE(showsText(notesRow, "Notebook")) << reads("#appsync-list");
    EXPECT_TRUE(showsText("#appsync-list .appsync-icon", "N")) << reads("#appsync-list");
    EXPECT_EQ(reads("#appsync-empty"), "<not shown>");
    // Its row, made from the program's notice, acts: deleted there, it is gone from the program.
    chromium().click("#appsync-list li[data-id] button");
    EXPECT_TRUE(settles([&] { return appSync->getAppCount() == 0; })) << appSync->getAppCount();
    EXPECT_TRUE(showsText("#appsync-empty", "No application is listed yet.")) << reads("#appsync-empty");
    EXPECT_EQ(reads("#appsync-list-answer"), "");
    EXPECT_EQ(problems(), "");
}

// The brand desk with the program's hidden window, whose timer runs the HDR watch as in the
// program.
class OutsideNoticesOnTheBrandDeskTest : public OutsideNoticesTest {
protected:
    OutsideNoticesOnTheBrandDeskTest() : OutsideNoticesTest(brandDesk()) { withHiddenWindow(); }
};

TEST_F(OutsideNoticesOnTheBrandDeskTest, HdrSwitchedInWindowsShowsOnTheDisplayPage)
{
    OPEN_SHELL();
    ASSERT_TRUE(showPage("display"));
    const std::string gaming = optionWith("display-current", "JYT27Q");
    ASSERT_FALSE(gaming.empty()) << text("display-current");
    ASSERT_TRUE(choose("#display-current", gaming));
    ASSERT_TRUE(showsText("#display-hdr", "Off")) << reads("#display-hdr");
    // Switched in Windows' display settings while the page is shown: the watch's next look tells.
    auto& displays = machine().component<sim::Displays>();
    displays.setHdr(L"gaming", true);
    EXPECT_TRUE(showsText("#display-hdr", "On")) << reads("#display-hdr");
    displays.setHdr(L"gaming", false);
    EXPECT_TRUE(showsText("#display-hdr", "Off")) << reads("#display-hdr");
    EXPECT_EQ(problems(), "");
}

// The colour-mode settings' file outcomes on a monitor that takes colour modes from the program
// (the brand's commercial one, current at start), as the plug-in tells them once its work ends:
// an export and an import that went well, then an import the monitor took only part of.
TEST_F(OutsideNoticesOnTheBrandDeskTest, TheColourModeSettingsFileOutcomesReadAsTheyShould)
{
    OPEN_SHELL();
    ASSERT_TRUE(showPage("colourmodes"));
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('playtone-controls').hidden"))
        << reads("#playtone-unsupported");
    auto& dialogs = machine().component<sim::FileDialogs>();
    const std::wstring file = L"C:\\Users\\User\\Documents\\modes.txml";
    dialogs.answerNext(file);
    chromium().click("#playtone-export");
    EXPECT_TRUE(showsText("#playtone-answer", "The settings were exported to C:\\Users\\User\\Documents\\modes.txml."))
        << reads("#playtone-answer");
    dialogs.answerNext(file);
    chromium().click("#playtone-import");
    EXPECT_TRUE(showsText("#playtone-answer",
                          "The settings of C:\\Users\\User\\Documents\\modes.txml were written to the monitor."))
        << reads("#playtone-answer");
    VMK::PlaytoneFileEventArgs partly(VMK::PlaytoneFileEventArgs::kImportKey);
    partly.written = 11;
    partly.refused = 2;
    fire(VMK::kPresetPluginId, partly);
    EXPECT_TRUE(showsText("#playtone-answer",
                          "The monitor did not take 2 of the settings of C:\\Users\\User\\Documents\\modes.txml."))
        << reads("#playtone-answer");
    EXPECT_EQ(problems(), "");
}

} // namespace
} // namespace test
