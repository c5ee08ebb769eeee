// The main dialog's page shell in headless Chromium, through the loopback bridge, against the
// program's product on the default machine: moved through with the keyboard, the Monitor page
// still reaching the DELL, the Colour profiles page reaching the registry, a picture of each page.
#include "BrowserFixture.h"
#include "HeadlessChromium.h"
#include "support/RequiredTool.h"

#include <BrowserPage.h>
#include <ProductKey.h>
#include <DPPlugin_TAVO.h>
#include <DataEventArgs.h>
#include <maindialog/CTintwellDlg.h>
#include <maindialog/InstalledPages.h>
#include <presenter/CurrentProduct.h>
#include <presenter/PresenterTAVO.h>

#include "support/MachineFiles.h"
#include "support/MonitorSource.h"
#include "support/RegistryWriter.h"

#include <sim/Desktop.h>
#include <sim/FileDialogs.h>
#include <sim/InputSettings.h>
#include <sim/SystemProfile.h>
#include <sim/Text.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace test {
namespace {

class MainPageTest : public BrowserTest {
protected:
    ~MainPageTest() override { chromium_.reset(); }

    // The browser on the main dialog's page, or false: these tests need Chromium installed.
    bool openMainPage()
    {
        chromium_ = openMainPageInBrowser();
        return chromium_ != nullptr;
    }

    HeadlessChromium& chromium() { return *chromium_; }

    void savePicture(const std::string& name)
    {
        const std::string png = chromium().screenshot();
        ASSERT_GT(png.size(), 8u);
        EXPECT_EQ(png.substr(1, 3), "PNG");
        std::ofstream(buildFolder() + "/" + name, std::ios::binary) << png;
    }

    // Enter as a keyboard types it: the key and its text, which activates a focused button.
    void pressEnter()
    {
        chromium().command("Input.dispatchKeyEvent", {{"type", "keyDown"}, {"key", "Enter"}, {"code", "Enter"},
                                                      {"windowsVirtualKeyCode", 13}, {"text", "\r"}});
        chromium().command("Input.dispatchKeyEvent",
                           {{"type", "keyUp"}, {"key", "Enter"}, {"code", "Enter"}, {"windowsVirtualKeyCode", 13}});
    }

    // The page named in the navigation, clicked and shown.
    bool showPage(const std::string& name)
    {
        chromium().evaluate("document.querySelector('#page-list button[data-page=" + name + "]').click()");
        return chromium().waitFor("!document.getElementById('page-" + name + "').hidden");
    }

    std::optional<DWORD> profileValue(int mode, const std::wstring& name, const wchar_t* value)
    {
        std::wstring key = std::wstring(VMK::kProductKey) + L"\\Profiles\\" + std::to_wstring(mode);
        if (!name.empty())
            key += L"\\" + name;
        DWORD data = 0;
        DWORD size = sizeof(data);
        if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), value, RRF_RT_REG_DWORD, nullptr, &data, &size) != ERROR_SUCCESS)
            return std::nullopt;
        return data;
    }

    std::unique_ptr<HeadlessChromium> chromium_;
};

#define OPEN_MAIN_PAGE() SKIP_WITHOUT_CHROMIUM(openMainPage())

const char* const kShown = "(id) => !document.getElementById(id).hidden";

TEST_F(MainPageTest, TheShellIsMovedThroughWithTheKeyboardAndItsMonitorPageReachesTheDell)
{
    OPEN_MAIN_PAGE();
    // The first page until one was chosen; the page shows the dialog once it is there, which
    // the browser's window does: the dialog's own stays hidden.
    ASSERT_TRUE(chromium().waitFor("window.monovue.connected() && !document.getElementById('page-monitor').hidden && "
                                   "document.getElementById('brightness-value').textContent === '75'"))
        << chromium().evaluate("document.body.innerText").dump();
    EXPECT_TRUE(waitUntil([&] {
        pump();
        return dialog().isVisible();
    }));
    EXPECT_FALSE(IsWindowVisible(dialog().hwnd()));
    EXPECT_EQ(chromium().evaluate("Array.from(document.querySelectorAll('#page-list button'), b => b.textContent)"),
              nlohmann::json({"Monitor", "Colour profiles", "About this PC", "Preferences", "Mouse and accessibility",
                              "Rotation", "Colour-mode settings", "Desktop partition", "Application sync", "Display",
                              "Hotkeys"}));
    savePicture("main-page-monitor.png");

    // The brightness slider, moved with the keyboard, reaches the DELL's VCP 0x10.
    chromium().evaluate("document.getElementById('brightness').focus()");
    chromium().pressKey("ArrowRight", 0x27);
    chromium().pressKey("ArrowRight", 0x27);
    EXPECT_TRUE(waitUntil([&] {
        pump();
        return dellVcp(0x10) == 77;
    })) << dellVcp(0x10);

    // Down the navigation and Enter: Colour profiles, then About this PC.
    chromium().evaluate("document.querySelector('#page-list button[data-page=monitor]').focus()");
    chromium().pressKey("ArrowDown", 0x28);
    pressEnter();
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('page-profiles').hidden && "
                                   "document.getElementById('page-monitor').hidden", 10))
        << chromium().evaluate("document.activeElement.outerHTML").dump();
    savePicture("main-page-colour-profiles.png");
    chromium().pressKey("ArrowDown", 0x28);
    pressEnter();
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('page-about').hidden"));
    // The program's facts, bound by the dialog, and the default window size with GuiSize absent.
    // The bound texts reach the page over the bridge after its load, in their own time.
    EXPECT_TRUE(chromium().waitFor("document.getElementById('sysinfo_os').textContent !== ''"));
    EXPECT_EQ(chromium().evaluate("document.getElementById('radio_resize_ui_default').checked"), true);
    savePicture("main-page-about.png");
    // The page shown last is kept for the next start.
    EXPECT_EQ(dialog().presenter()->getCookie(L"shell.last_page"), L"about");
}

TEST_F(MainPageTest, ColourProfilesReachTheRegistry)
{
    OPEN_MAIN_PAGE();
    ASSERT_TRUE(chromium().waitFor("window.monovue.connected() && window.monovueShell.current() !== null"));
    chromium().evaluate("document.querySelector('#page-list button[data-page=profiles]').click()");
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('page-profiles').hidden && "
                                   "document.getElementById('profile-contrast').max === '20'"));
    const int mode = chromium().evaluate("Number(document.getElementById('legacy-mode').value)").get<int>();

    // The contrast slider, moved with the keyboard, changes "Contrast" of the mode's profile.
    chromium().evaluate("document.getElementById('profile-contrast').focus()");
    const int before = chromium().evaluate("Number(document.getElementById('profile-contrast').value)").get<int>();
    chromium().pressKey("ArrowRight", 0x27);
    EXPECT_TRUE(waitUntil([&] {
        pump();
        return profileValue(mode, L"", L"Contrast") == static_cast<DWORD>(before + 1);
    }));

    // A name typed, one letter taken back, and saved: in the list and in the registry.
    chromium().evaluate("document.getElementById('profile-name').focus()");
    chromium().command("Input.insertText", {{"text", "Nightx"}});
    chromium().pressKey("Backspace", 0x08);
    EXPECT_EQ(chromium().evaluate("document.getElementById('profile-name').value"), "Night");
    chromium().evaluate("document.getElementById('profile-save').click()");
    EXPECT_TRUE(chromium().waitFor(
        "Array.from(document.querySelectorAll('#profile-list label'), l => l.textContent.trim()).includes('Night')"));
    EXPECT_EQ(profileValue(mode, L"Night", L"Contrast"), static_cast<DWORD>(before + 1));

    // Exported with the Save As dialog answered: the profile file on the machine's disk, and
    // the outcome on the page once the dialog closed.
    const std::wstring file = L"C:\\Users\\User\\Documents\\night.profile";
    machine().component<sim::FileDialogs>().answerNext(L"C:\\Users\\User\\Documents\\night");
    chromium().evaluate("document.querySelector('#profile-list input[value=Night]').checked = true; "
                        "document.getElementById('profile-export').click()");
    EXPECT_TRUE(waitUntil([&] {
        pump();
        return test::fileText(file).find("<name>Night</name>") != std::string::npos;
    }));
    EXPECT_TRUE(chromium().waitFor("document.getElementById('profile-answer').textContent.includes('exported')"));

    // Deleted, then imported from that file: back in the list.
    chromium().evaluate("document.getElementById('profile-delete').click()");
    ASSERT_TRUE(chromium().waitFor("document.querySelectorAll('#profile-list input[value=Night]').length === 0"));
    machine().component<sim::FileDialogs>().answerNext(file);
    chromium().evaluate("document.getElementById('profile-import').click()");
    EXPECT_TRUE(chromium().waitFor("document.querySelectorAll('#profile-list input[value=Night]').length === 1"));
    EXPECT_EQ(profileValue(mode, L"Night", L"Contrast"), static_cast<DWORD>(before + 1));

    // A file of more profiles than one import takes (in another mode than the page's): the page
    // says how many were left out.
    std::string bulk = "<tintwell>";
    for (int i = 0; i < 1002; ++i)
        bulk += "<profile><name>Bulk" + std::to_string(i) + "</name><mode>" + std::to_string(mode == 7 ? 6 : 7) +
                "</mode></profile>";
    const std::wstring bulkFile = L"C:\\Users\\User\\Documents\\bulk.profile";
    ASSERT_TRUE(test::writeFileText(bulkFile, bulk + "</tintwell>"));
    machine().component<sim::FileDialogs>().answerNext(bulkFile);
    chromium().evaluate("document.getElementById('profile-import').click()");
    EXPECT_TRUE(chromium().waitFor(
        "document.getElementById('profile-answer').textContent.includes('first 1,000 are taken from one file, and a "
        "colour mode keeps at most 1,000: 2 more were skipped.')"));

    // A file that is no profile file: said so on the page.
    const std::wstring notProfiles = L"C:\\Users\\User\\Documents\\notes.profile";
    ASSERT_TRUE(test::writeFileText(notProfiles, "not a profile"));
    machine().component<sim::FileDialogs>().answerNext(notProfiles);
    chromium().evaluate("document.getElementById('profile-import').click()");
    EXPECT_TRUE(chromium().waitFor(
        "document.getElementById('profile-answer').textContent.includes('is not a profile file')"));
}

// The notices the program relays to the page, each told on the status line: the displays'
// change as the display view model sends it (1), a set or a setting of the displays. The relay
// of a change (3254, "no value"), which a change of the current monitor brings too, tells of no
// change of the displays.
TEST_F(MainPageTest, TheStatusLineTellsOfTheProgramsNotices)
{
    OPEN_MAIN_PAGE();
    ASSERT_TRUE(chromium().waitFor("window.monovue.connected() && window.monovueShell.current() !== null"));
    struct Case {
        std::function<void()> send;
        const char* status;
    };
    auto relay = [this](WPARAM command) {
        return [this, command] { PostMessageW(dialog().hwnd(), WM_COMMAND, command, 0); };
    };
    auto notice = [this](const wchar_t* text) {
        return [this, text] { dialog().runJs(L"update_Data", {text}); };
    };
    const Case cases[] = {
        {relay(3255), "A display was rotated."},
        {notice(L"{\"name\":\"ddc.enumeration\",\"value\":1}"), "The monitors were looked for again."},
        {notice(L"{\"name\":\"evt.disp_config_changed\",\"value\":1}"), "The displays changed."},
        {notice(L"{\"name\":\"evt.disp_setting_changed\",\"value\":1}"), "The displays changed."},
    };
    for (const Case& c : cases) {
        chromium().evaluate("document.getElementById('status').textContent = ''");
        c.send();
        // As a person reads it: laid out, as styled.
        const std::string shown = std::string("((e) => e.checkVisibility() && e.innerText.trim() === '") + c.status +
                                  "')(document.getElementById('status'))";
        EXPECT_TRUE(chromium().waitFor(shown))
            << c.status << ": " << chromium().evaluate("document.getElementById('status').innerText").dump();
    }

    // Another monitor chosen on the Monitor page with the keyboard: no display changed, and the
    // status line never says one did, neither for the relay the choice brings nor for a relay
    // alone. A rotation's relay, which the dialog handles after them, shows they were heard.
    chromium().evaluate("window.statusSeen = []; new MutationObserver(() => window.statusSeen.push("
                        "document.getElementById('status').textContent)).observe(document.getElementById('status'), "
                        "{childList: true, characterData: true, subtree: true})");
    ASSERT_TRUE(showPage("monitor"));
    ASSERT_TRUE(chromium().waitFor("document.getElementById('monitor-current').options.length === 2"));
    const nlohmann::json shownBefore = chromium().evaluate("document.getElementById('monitor-name').textContent");
    chromium().evaluate("document.getElementById('monitor-current').focus()");
    const bool first = chromium().evaluate("document.getElementById('monitor-current').selectedIndex === 0") == true;
    chromium().pressKey(first ? "ArrowDown" : "ArrowUp", first ? 0x28 : 0x26);
    ASSERT_TRUE(chromium().waitFor("document.getElementById('monitor-name').textContent !== " + shownBefore.dump()));
    for (const std::function<void()>& before : std::vector<std::function<void()>>{[] {}, relay(3254)}) {
        chromium().evaluate("document.getElementById('status').textContent = ''");
        before();
        relay(3255)();
        EXPECT_TRUE(chromium().waitFor("document.getElementById('status').textContent === 'A display was rotated.'"))
            << chromium().evaluate("document.getElementById('status').textContent").dump();
    }
    EXPECT_EQ(chromium().evaluate("window.statusSeen.filter(t => t !== '' && t !== 'A display was rotated.')"),
              nlohmann::json::array());

    // A monitor's orientation readings (VCP AA) tell of a rotation only when a known orientation
    // changed to another: not a monitor without the code, not the first reading, not a value
    // that names no orientation, and each display's readings on their own (displays 7 and 8,
    // which no reading of the machine's own monitors concerns).
    chromium().evaluate("window.noticesSeen = 0; const shellUpdate = window.update_Data; "
                        "window.update_Data = (text) => { shellUpdate(text); ++window.noticesSeen; }");
    const struct {
        const wchar_t* notice;
        bool rotated;
    } readings[] = {
        {L"{\"name\":\"ddc.vcp170\",\"supported\":1,\"value\":0,\"disp\":7,\"supported\":0}", false},
        {L"{\"name\":\"ddc.vcp170\",\"supported\":1,\"value\":241,\"disp\":7,\"supported\":1}", false},
        {L"{\"name\":\"ddc.vcp170\",\"supported\":1,\"value\":241,\"disp\":7,\"supported\":1}", false},
        {L"{\"name\":\"ddc.vcp170\",\"supported\":1,\"value\":2,\"disp\":8,\"supported\":1}", false},
        {L"{\"name\":\"ddc.vcp170\",\"supported\":1,\"value\":255,\"disp\":7,\"supported\":1}", false},
        {L"{\"name\":\"ddc.vcp170\",\"supported\":1,\"value\":243,\"disp\":7,\"supported\":1}", true},
        {L"{\"name\":\"ddc.vcp170\",\"supported\":1,\"value\":1,\"disp\":8,\"supported\":1}", true},
    };
    int sent = 0;
    for (const auto& reading : readings) {
        SCOPED_TRACE(sim::toUtf8(reading.notice));
        chromium().evaluate("document.getElementById('status').textContent = ''");
        dialog().runJs(L"update_Data", {reading.notice});
        ASSERT_TRUE(chromium().waitFor("window.noticesSeen === " + std::to_string(++sent)));
        EXPECT_EQ(chromium().evaluate("document.getElementById('status').textContent"),
                  reading.rotated ? "A display was rotated." : "");
    }
}

TEST_F(MainPageTest, KeysAndClicksReachTheDialogWhichTakesTheBrowsersOwn)
{
    OPEN_MAIN_PAGE();
    ASSERT_TRUE(chromium().waitFor("window.monovue.connected() && window.monovueShell.current() !== null"));
    chromium().evaluate("window.seen = []; window.addEventListener('keydown', "
                        "(e) => window.seen.push(e.keyCode + (e.defaultPrevented ? ' prevented' : ' done')))");
    chromium().evaluate("document.querySelector('#page-list button').focus()");
    chromium().pressKey("F5", 116);
    // Ctrl with plus, which would zoom the page.
    for (const char* type : {"keyDown", "keyUp"})
        chromium().command("Input.dispatchKeyEvent", {{"type", type}, {"key", "="}, {"code", "Equal"},
                                                      {"windowsVirtualKeyCode", 187}, {"modifiers", 2}});
    chromium().pressKey("KeyA", 65);
    EXPECT_EQ(chromium().evaluate("window.seen"), nlohmann::json({"116 prevented", "187 prevented",
                                                                  "65 done"}));
    EXPECT_FALSE(dialog().isEnded());

    // The window-size radios of About this PC would size a window of the program's own: the
    // browser's is not, so they stay disabled and say why.
    chromium().evaluate("document.querySelector('#page-list button[data-page=about]').click()");
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('page-about').hidden"));
    EXPECT_EQ(chromium().evaluate("document.getElementById('radio_resize_ui_large').matches(':disabled')"), true);
    EXPECT_EQ(chromium().evaluate("document.getElementById('size-window-note').checkVisibility()"), true);
}

// The settings pages, each reached from the navigation as a person does.
TEST_F(MainPageTest, TheSettingsPagesChangeTheWindowTheMouseTheDellAndLeaveTheColourModeFile)
{
    OPEN_MAIN_PAGE();
    ASSERT_TRUE(chromium().waitFor("window.monovue.connected() && window.monovueShell.current() !== null"));

    // Preferences: the transparency and always-on-top would act on a window of the program's
    // own, which the browser's is not: they show the stored values, disabled, with a note.
    ASSERT_TRUE(showPage("preferences"));
    ASSERT_TRUE(chromium().waitFor("document.getElementById('pref-transparency-value').textContent === '255'"));
    EXPECT_EQ(chromium().evaluate("document.getElementById('pref-transparency').disabled && "
                                  "document.getElementById('pref-always_on_top').disabled && "
                                  "!document.getElementById('pref-always_on_top').checked"),
              true);
    EXPECT_EQ(chromium().evaluate("document.getElementById('pref-window-note').checkVisibility()"), true);
    // Start with Windows, asked off while an administrator's Run value starts the program for
    // every user: the switch stays on and says why.
    auto& profile = machine().component<sim::SystemProfile>();
    profile.setElevated(true);
    writeRegistryText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", L"TAVO Monovue",
                      L"\"" + profile.programPath() + L"\" startup_folder");
    profile.setElevated(false);
    chromium().evaluate("document.getElementById('pref-run_at_startup').click()");
    EXPECT_TRUE(chromium().waitFor("document.getElementById('pref-run_at_startup').checked && "
                                   "document.getElementById('pref-run_at_startup-answer').textContent.includes("
                                   "'Only an administrator can turn that off.')"));
    savePicture("main-page-preferences.png");

    // Mouse: 47 on the pointer slider comes back as 45, the machine's speed 9.
    ASSERT_TRUE(showPage("mouse"));
    chromium().evaluate("const s = document.getElementById('mouse-pointer'); s.focus(); s.value = '47'; "
                        "s.dispatchEvent(new Event('change'))");
    EXPECT_TRUE(chromium().waitFor("document.getElementById('mouse-pointer-value').textContent === '45'"));
    EXPECT_EQ(machine().component<sim::InputSettings>().mouseSpeed(), 9u);
    savePicture("main-page-mouse.png");

    // Rotation: 90 chosen and Rotate clicked turns the DELL.
    ASSERT_TRUE(showPage("rotation"));
    ASSERT_TRUE(chromium().waitFor("document.getElementById('pivot-orient').options.length === 4"));
    savePicture("main-page-rotation.png");
    chromium().evaluate("document.getElementById('pivot-orient').value = '90'; "
                        "document.getElementById('pivot-rotate').click()");
    EXPECT_TRUE(waitUntil([&] {
        pump();
        return test::sourceSettingsOf(machine(), "dell-s2817q").orientation == sim::Orientation::Portrait;
    }));

    // Colour-mode settings: the DELL lists colour modes but keeps them closed to the program, and
    // the page says so in place of its controls.
    ASSERT_TRUE(showPage("colourmodes"));
    EXPECT_TRUE(chromium().waitFor("document.getElementById('playtone-controls').hidden && "
                                   "document.getElementById('playtone-unsupported').textContent === "
                                   "'This monitor does not take colour modes from Monovue.'"));
    savePicture("main-page-colour-modes.png");
}

TEST_F(MainPageTest, TheDesktopPartitionPageSetsTheDellsLayoutSwitchesThePartitionAndShowsTheCustomLayout)
{
    OPEN_MAIN_PAGE();
    auto* partition = VMK::currentPlugin<VMK::DesktopPartitonPlugin>(VMK::kPartitionPluginId);
    ASSERT_NE(partition, nullptr);
    ASSERT_TRUE(waitUntil([&] { return partition->getState() == VMK::kPluginRunning; }));
    ASSERT_EQ(partition->resolveMonitor(0), 1); // the DELL is the current screen
    ASSERT_TRUE(chromium().waitFor("window.monovue.connected() && window.monovueShell.current() !== null"));
    ASSERT_TRUE(showPage("partition"));
    ASSERT_TRUE(chromium().waitFor("document.getElementById('dp-layout-current').textContent === 'Full screen'"));
    EXPECT_EQ(chromium().evaluate("document.querySelectorAll('#dp-layouts input[type=radio]').length"), 22);

    // Four quarters chosen from the list with the mouse.
    chromium().click("#dp-layouts input[value='4']");
    EXPECT_TRUE(waitUntil([&] {
        pump();
        return partition->getLayout(1) == 4;
    }));
    EXPECT_EQ(partition->getLayout(2), 0);
    EXPECT_TRUE(chromium().waitFor("document.getElementById('dp-layout-current').textContent === 'Four quarters'"));
    // The arrow key moves to the next layout of the list, the custom one.
    chromium().evaluate("document.querySelector('#dp-layouts input[value=\"4\"]').focus()");
    chromium().pressKey("ArrowRight", 0x27);
    EXPECT_TRUE(waitUntil([&] {
        pump();
        return partition->getLayout(1) == 9;
    })) << partition->getLayout(1);
    EXPECT_TRUE(chromium().waitFor("document.getElementById('dp-layout-current').textContent === 'Custom'"));

    // The switch clicked on, then off: the partition follows and the page shows its notice.
    ASSERT_EQ(chromium().evaluate("document.getElementById('dp-en_dp').checked"), false);
    for (bool on : {true, false}) {
        chromium().click("#dp-en_dp");
        EXPECT_TRUE(waitUntil([&] {
            pump();
            return partition->isEnabled() == on;
        })) << on;
        EXPECT_TRUE(chromium().waitFor(std::string("document.getElementById('dp-en_dp').checked === ") +
                                       (on ? "true" : "false")));
    }

    // A custom layout of two columns saved, as the editor saves it: the preview draws its line.
    ASSERT_TRUE(partition->setCustomZones(1, VMK::ZoneList{{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}}));
    VMK::DataEventArgs saved(L"dp_custom_saved");
    VMK::currentProduct()->fireDataEvent(VMK::kPartitionPluginId, &saved);
    const char* const preview = "document.getElementById('dp-preview')";
    EXPECT_TRUE(chromium().waitFor(std::string("decodeURIComponent(") + preview + ".src).includes('x1=\"290.0\"')"));
    // The text is a picture the browser could draw.
    EXPECT_TRUE(chromium().waitFor(std::string(preview) + ".complete && " + preview + ".naturalWidth > 0"));
    chromium().evaluate(std::string(preview) + ".scrollIntoView({block: 'end'})");
    savePicture("main-page-desktop-partition.png");
}

} // namespace
} // namespace test
