// The settings pages of the shell used as a person uses them, on the default machine: every
// switch, slider, field and button of Preferences (but the window's own settings), Mouse and
// accessibility, Rotation and About this PC, and the shell's zoom, each followed to its effect
// on the machine or in the plug-in it reaches.
#include "PageControls.h"

#include "support/MachineFiles.h"
#include "support/MonitorSource.h"
#include "support/RegistryWriter.h"

#include <ColorUtilityServices.h>
#include <IAppSync.h>
#include <IPivot.h>
#include <IPlugin.h>
#include <ProductKey.h>
#include <presenter/CurrentProduct.h>

#include <sim/Desktop.h>
#include <sim/InputSettings.h>
#include <sim/Registry.h>
#include <sim/ShellLaunches.h>

#include <shlobj.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>

namespace test {
namespace {

class SettingsPagesControlsTest : public PageControlsTest {
protected:
    size_t running(const std::wstring& program)
    {
        const auto processes = machine().component<sim::Desktop>().processes();
        return std::count_if(processes.begin(), processes.end(), [&](const sim::Desktop::Process& process) {
            std::wstring path = process.imagePath;
            std::transform(path.begin(), path.end(), path.begin(), [](wchar_t c) { return std::towlower(c); });
            return path.size() >= program.size() && path.compare(path.size() - program.size(), program.size(), program) == 0;
        });
    }
    // The web addresses the shell was asked to open (it also starts the Magnifier and the keyboard).
    std::vector<std::wstring> openedAddresses()
    {
        std::vector<std::wstring> files;
        for (const sim::ShellLaunch& launch : machine().component<sim::ShellLaunches>().launches()) {
            if (launch.file.rfind(L"https://", 0) == 0)
                files.push_back(launch.file);
        }
        return files;
    }
};

TEST_F(SettingsPagesControlsTest, EverySwitchSliderFieldAndButtonReachesWhatItChanges)
{
    OPEN_SHELL();
    auto* preferences = VMK::currentPlugin<VMK::IPreference>(VMK::kPreferencePluginId);
    auto* pivot = VMK::currentPlugin<VMK::IPivot>(VMK::kPivotPluginId);
    ASSERT_NE(preferences, nullptr);
    ASSERT_NE(pivot, nullptr);
    auto& input = machine().component<sim::InputSettings>();

    // Preferences: each switch clicked flips the preference it names.
    ASSERT_TRUE(showPage("preferences"));
    const struct {
        const char* id;
        std::function<bool()> now;
    } switches[] = {
        {"pref-run_at_startup", [&] { return preferences->getRunAtStartup(); }},
        {"pref-context_menu", [&] { return preferences->getContextMenu(); }},
        {"pref-enable_messaging", [&] { return preferences->getAppSyncMessaging(); }},
        {"pref-task_tray_menu", [&] { return preferences->getTaskTrayMenu(); }},
        {"pref-enable_auto_update", [&] { return preferences->getEnableAutoUpdate(); }},
    };
    for (const auto& entry : switches) {
        SCOPED_TRACE(entry.id);
        ASSERT_TRUE(chromium().waitFor(std::string("!document.getElementById('") + entry.id + "').disabled"));
        const bool before = entry.now();
        chromium().click(std::string("#") + entry.id);
        EXPECT_TRUE(settles([&] { return entry.now() != before; }));
        EXPECT_TRUE(chromium().waitFor(std::string("document.getElementById('") + entry.id + "').checked === " +
                                       (before ? "false" : "true")));
    }
    // The shortcut's name and description typed and applied, then the shortcut switched on: the
    // Desktop holds it under that name, with that description.
    typeInto("pref-shortcut-name", "Monitors.lnk");
    chromium().click("#pref-shortcut-name-apply");
    EXPECT_TRUE(chromium().waitFor("document.getElementById('pref-shortcut-name-answer').textContent === 'Saved.'"));
    typeInto("pref-shortcut-desc", "Every monitor of this PC");
    chromium().click("#pref-shortcut-desc-apply");
    EXPECT_TRUE(chromium().waitFor("document.getElementById('pref-shortcut-desc-answer').textContent === 'Saved.'"));
    chromium().click("#pref-enable_shortcut");
    EXPECT_TRUE(settles([&] { return preferences->getEnableShortcut(); }));
    WCHAR desktop[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop), S_OK);
    const std::string shortcut = fileText(std::wstring(desktop) + L"\\Monitors.lnk");
    EXPECT_FALSE(shortcut.empty());
    const std::wstring description = L"Every monitor of this PC";
    EXPECT_NE(shortcut.find(std::string(reinterpret_cast<const char*>(std::u16string(description.begin(), description.end()).data()),
                                        description.size() * 2)),
              std::string::npos);
    // Switched off while the settings refuse every change: the switch stays on, and so does the
    // shortcut on the Desktop.
    auto& registry = machine().component<sim::Registry>();
    registry.refuseChanges(true);
    chromium().click("#pref-enable_shortcut");
    EXPECT_TRUE(chromium().waitFor("document.getElementById('pref-enable_shortcut').checked === true"));
    EXPECT_EQ(fileText(std::wstring(desktop) + L"\\Monitors.lnk"), shortcut);
    EXPECT_TRUE(preferences->getEnableShortcut());
    registry.refuseChanges(false);
    // A name that would leave the Desktop folder is not taken.
    typeInto("pref-shortcut-name", "..\\elsewhere.lnk");
    chromium().click("#pref-shortcut-name-apply");
    EXPECT_TRUE(chromium().waitFor("document.getElementById('pref-shortcut-name-answer').textContent === 'Not accepted.'"));

    // Mouse and accessibility: each slider moved by the arrow keys one step its setting keeps.
    ASSERT_TRUE(showPage("mouse"));
    ASSERT_TRUE(chromium().waitFor("document.getElementById('mouse-pointer-value').textContent === '50'"));
    focus("mouse-pointer");
    press("ArrowRight", VK_RIGHT);
    EXPECT_TRUE(settles([&] { return input.mouseSpeed() == 11; })) << input.mouseSpeed();
    EXPECT_TRUE(chromium().waitFor("document.getElementById('mouse-pointer-value').textContent === '55'"));
    press("ArrowLeft", VK_LEFT);
    press("ArrowLeft", VK_LEFT);
    EXPECT_TRUE(settles([&] { return input.mouseSpeed() == 9; })) << input.mouseSpeed();
    EXPECT_TRUE(chromium().waitFor("document.getElementById('mouse-pointer-value').textContent === '45'"));
    const uint32_t wheel = input.wheelLines();
    focus("mouse-vertical");
    press("ArrowRight", VK_RIGHT);
    EXPECT_TRUE(settles([&] { return input.wheelLines() == wheel + 1; })) << input.wheelLines();
    const uint32_t doubleClick = input.doubleClickMs();
    focus("mouse-double");
    press("ArrowLeft", VK_LEFT);
    // One step slower on the page's scale is 45 ms longer.
    EXPECT_TRUE(settles([&] { return input.doubleClickMs() == doubleClick + 45; })) << input.doubleClickMs();
    for (const auto& [id, program] : {std::pair<std::string, std::wstring>{"utilities-magnifier", L"\\magnify.exe"},
                                      std::pair<std::string, std::wstring>{"utilities-oskeyboard", L"\\osk.exe"}}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(chromium().waitFor("!document.getElementById('" + id + "').disabled"));
        chromium().click("#" + id);
        EXPECT_TRUE(settles([&, &program = program] { return running(program) == 1; }));
        EXPECT_TRUE(chromium().waitFor("document.getElementById('" + id + "-state').textContent === 'running'"));
        chromium().click("#" + id);
        EXPECT_TRUE(settles([&, &program = program] { return running(program) == 0; }));
    }

    // Rotation: the automatic pivot switched, a half turn chosen with the keyboard and rotated.
    ASSERT_TRUE(showPage("rotation"));
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('pivot-en_auto').disabled"));
    const bool autoPivot = pivot->isPivotEnabled(0);
    chromium().click("#pivot-en_auto");
    EXPECT_TRUE(settles([&] { return pivot->isPivotEnabled(0) != autoPivot; }));
    EXPECT_TRUE(chromium().waitFor("document.getElementById('pivot-orient-value').textContent === '0°'"));
    ASSERT_TRUE(choose("#pivot-orient", "180°"));
    chromium().click("#pivot-rotate");
    EXPECT_TRUE(settles([&] {
        return sourceSettingsOf(machine(), "dell-s2817q").orientation == sim::Orientation::LandscapeFlipped;
    }));
    EXPECT_TRUE(chromium().waitFor("document.getElementById('pivot-orient-value').textContent === '180°'"))
        << text("pivot-orient-value");

    // About this PC: without addresses on this PC the two links are not offered; with them each
    // opens its page.
    ASSERT_TRUE(showPage("about"));
    EXPECT_TRUE(chromium().waitFor("document.getElementById('check-update').disabled && "
                                   "document.getElementById('support').disabled"));
    writeRegistryText(HKEY_LOCAL_MACHINE, VMK::kProductKey, L"SupportUrl", L"https://support.example/monovue?");
    writeRegistryText(HKEY_LOCAL_MACHINE, VMK::kProductKey, L"UpgradeUrl", L"https://update.example/monovue?");
    ASSERT_TRUE(showPage("preferences"));
    ASSERT_TRUE(showPage("about"));
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('check-update').disabled && "
                                   "!document.getElementById('support').disabled"));
    chromium().click("#check-update");
    chromium().click("#support");
    EXPECT_TRUE(settles([&] { return openedAddresses().size() == 2; }));
    const std::vector<std::wstring> opened = openedAddresses();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].rfind(L"https://update.example/monovue?BUILD=", 0), 0u) << std::string(opened[0].begin(), opened[0].end());
    EXPECT_EQ(opened[1].rfind(L"https://support.example/monovue?BUILD=", 0), 0u);
    EXPECT_NE(text("prod_version"), "");
    EXPECT_NE(text("sysinfo_native_driver"), "");
    EXPECT_NE(text("sysinfo_native_driver_date"), "");

    // The shell's zoom: in makes the window a fifth larger, out takes it back.
    const uint32_t window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dialog().hwnd()));
    const auto width = [&] {
        const auto shown = machine().component<sim::Desktop>().window(window);
        return shown ? shown->rect.width() : 0;
    };
    const int before = width();
    chromium().click("#zoom-in");
    EXPECT_TRUE(chromium().waitFor("document.getElementById('zoom').textContent === '120%'"));
    EXPECT_TRUE(settles([&] { return std::abs(width() * 5 - before * 6) <= 5; })) << before << " " << width();
    chromium().click("#zoom-out");
    EXPECT_TRUE(chromium().waitFor("document.getElementById('zoom').textContent === '96%'"));

    // Page calls that ask for more than the desktop holds: the window takes at most the desktop's
    // size (the zoom of 96 % a little less) and the dialog serves on.
    chromium().evaluate("window.external.call('this.resize', '99999999,99999999')");
    chromium().evaluate("window.external.jsResizeUI(99999999, 99999999)");
    const int screenWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    EXPECT_TRUE(settles([&] { return width() <= screenWidth && width() >= screenWidth * 9 / 10; })) << width();
    EXPECT_TRUE(IsWindow(dialog().hwnd()));
    // A value the program refuses: the page says which and why.
    EXPECT_EQ(chromium().evaluate("window.external.setData('ddc.vcp16', 'abc')"), false);
    EXPECT_TRUE(chromium().waitFor("document.getElementById('status').textContent === "
                                   "'Brightness was not changed: \u201Cabc\u201D is not a whole number.'"))
        << text("status");
    EXPECT_EQ(chromium().evaluate("window.external.setData('ddc.vcp16', '1e30')"), false);
    EXPECT_TRUE(chromium().waitFor("document.getElementById('status').textContent.includes('1e30')"));

    // Every page once, as a person looks through them: each shows its pictures, none errs, none
    // shows what it hides or lets a control reach out of its row; the refusal's line went with
    // the page it was made on.
    for (const char* name : {"monitor", "profiles", "preferences", "mouse", "rotation", "colourmodes", "partition",
                             "appsync", "display", "hotkeys", "about"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(showPage(name));
        EXPECT_TRUE(chromium().waitFor(picturesLoaded())) << picturesNotLoaded();
        EXPECT_EQ(text("status"), "");
        EXPECT_EQ(chromium().evaluate(kHiddenButDisplayed), "");
        EXPECT_EQ(chromium().evaluate(kControlsOutOfTheirRows), "");
    }
    // The DELL has no colour modes of its own: the restore list still offers "No change" and
    // shows the stored choice, readable in full.
    ASSERT_TRUE(showPage("appsync"));
    EXPECT_TRUE(chromium().waitFor("(() => { const s = document.getElementById('appsync-restore-action'); "
                                   "return s.options.length >= 1 && s.options[0].textContent === 'No change' && "
                                   "s.scrollWidth <= s.clientWidth && s.clientWidth >= 120; })()"))
        << chromium().evaluate("document.getElementById('appsync-restore-action').outerHTML").dump();
    EXPECT_EQ(problems(), "");
}

// A switch the settings do not keep flips back, and the status line says which and why, read as
// displayed; the same click once the settings take changes again is kept and clears the line.
TEST_F(SettingsPagesControlsTest, ASwitchTheSettingsRefuseFlipsBackAndSaysWhyUntilOneIsKept)
{
    OPEN_SHELL();
    auto* preferences = VMK::currentPlugin<VMK::IPreference>(VMK::kPreferencePluginId);
    auto* appSync = VMK::currentPlugin<VMK::IAppSync>(VMK::kAppSyncPluginId);
    auto* pivot = VMK::currentPlugin<VMK::IPivot>(VMK::kPivotPluginId);
    ASSERT_NE(preferences, nullptr);
    ASSERT_NE(appSync, nullptr);
    ASSERT_NE(pivot, nullptr);
    sim::Registry& registry = machine().component<sim::Registry>();
    const struct {
        const char* page;
        const char* id;
        const char* label;
        std::function<bool()> now;
    } switches[] = {
        {"preferences", "pref-context_menu", "Desktop context menu", [&] { return preferences->getContextMenu(); }},
        {"preferences", "pref-enable_messaging", "Messages", [&] { return preferences->getAppSyncMessaging(); }},
        {"appsync", "appsync-enabled", "Colour modes follow the application in front", [&] { return appSync->isEnabled(); }},
        {"appsync", "appsync-restore", "On the desktop, restore", [&] { return appSync->isRestoreEnabled(); }},
        {"rotation", "pivot-en_auto", "Automatic pivot", [&] { return pivot->isPivotEnabled(0); }},
    };
    for (const auto& entry : switches) {
        SCOPED_TRACE(entry.id);
        ASSERT_TRUE(showPage(entry.page));
        const std::string box = std::string("document.getElementById('") + entry.id + "')";
        ASSERT_TRUE(chromium().waitFor("!" + box + ".disabled"));
        const bool before = entry.now();
        ASSERT_TRUE(chromium().waitFor(box + ".checked === " + (before ? "true" : "false")));

        registry.refuseChanges(true);
        chromium().click(std::string("#") + entry.id);
        EXPECT_TRUE(chromium().waitFor("document.getElementById('status').textContent === " +
                                       nlohmann::json(std::string(entry.label) +
                                                      " was not changed: the settings could not be stored.").dump()))
            << text("status");
        EXPECT_TRUE(chromium().waitFor(box + ".checked === " + (before ? "true" : "false")));
        EXPECT_EQ(entry.now(), before);

        registry.refuseChanges(false);
        chromium().click(std::string("#") + entry.id);
        EXPECT_TRUE(settles([&] { return entry.now() != before; }));
        EXPECT_TRUE(chromium().waitFor(box + ".checked === " + (before ? "false" : "true")));
        EXPECT_EQ(text("status"), "");
    }
    EXPECT_EQ(problems(), "");
}

} // namespace
} // namespace test
