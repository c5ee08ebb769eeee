// The Monitor page's controls in headless Chromium, driven by a person's clicks and keys and
// checked on the simulated machine: a monitor without DDC/CI set through its gamma ramp, a
// monitor that wakes with DDC/CI, presets with progress and cancel, factory settings, the
// brand's colour modes chosen by name with one table of names on three pages, and monitors that
// keep their colour modes closed to every path that would write one.
#include "BrowserFixture.h"
#include "HeadlessChromium.h"
#include "support/BrandDesk.h"
#include "support/HoldJob.h"
#include "support/MachineFiles.h"

#include <DisplayInfo.h>
#include <GammaFileIo.h>
#include <IAppSync.h>
#include <IAppSyncAction.h>
#include <IDdc.h>
#include <IDisplay.h>
#include <IStorage.h>

#include <sim/Desktop.h>
#include <sim/Displays.h>
#include <sim/FileDialogs.h>
#include <sim/MessageBoxes.h>
#include <sim/NotificationArea.h>
#include <sim/Text.h>
#include <sim/ddcci/DdcCiMonitors.h>
#include <sim/ddcci/DdcCiResponder.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace test {
namespace {

constexpr const char* kDellResponder = "dell-s2817q";
constexpr uint8_t kDdcCiAddress = 0x37;
constexpr DWORD kAoc = 0x10002;
constexpr const wchar_t* kDellOutput = L"\\\\.\\DISPLAY1";
constexpr const wchar_t* kAocOutput = L"\\\\.\\DISPLAY2";

class MonitorControlsTest : public BrowserTest {
protected:
    explicit MonitorControlsTest(std::string description = {}) : BrowserTest(std::move(description)) {}
    ~MonitorControlsTest() override { chromium_.reset(); }

    // The browser on the main dialog's page shell, the product started; false without Chromium.
    bool openPage(const std::function<void()>& beforeTheProduct = {})
    {
        chromium_ = startBrowser();
        if (!chromium_)
            return false;
        if (beforeTheProduct)
            beforeTheProduct();
        startProduct();
        openDialog();
        page().setAckPatience(std::chrono::seconds(20));
        chromium_->open(page().entryAddress());
        // The shell opens on the page shown last, which another test of the process may have left,
        // once it is connected: a page chosen before that would be replaced by it.
        EXPECT_TRUE(chromium_->waitFor("!!document.querySelector('#page-list button[data-page=monitor]') && "
                                       "window.monovue.connected() && window.monovueShell.current() !== null"));
        showPage("monitor");
        return true;
    }
    void showPage(const std::string& name)
    {
        clickOn("#page-list button[data-page=" + name + "]");
        ASSERT_TRUE(chromium().waitFor("!document.getElementById('page-" + name + "').hidden"));
    }
    HeadlessChromium& chromium() { return *chromium_; }
    // Waits in machine time until the machine shows what the condition asks, serving the page's
    // calls meanwhile: a page call still on its way would otherwise wait for this very thread.
    bool machineShows(const std::function<bool()>& condition)
    {
        return waitUntil([&] {
            pump();
            return condition();
        });
    }

    std::string text(const std::string& id)
    {
        return chromium().evaluate("document.getElementById('" + id + "').textContent").get<std::string>();
    }
    // True once the element reads `wanted` as a person sees it: displayed, its text as laid out.
    bool waitForText(const std::string& id, const std::string& wanted)
    {
        return chromium().waitFor("((e) => e.checkVisibility() && e.innerText === " + nlohmann::json(wanted).dump() +
                                  ")(document.getElementById('" + id + "'))");
    }
    // A person's click on the element the selector finds, scrolled into view first.
    void clickOn(const std::string& selector)
    {
        const nlohmann::json box = chromium().evaluate(
            "(() => { const e = document.querySelector(\"" + selector + "\"); e.scrollIntoView({block: 'center'}); "
            "const r = e.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()");
        for (const char* type : {"mousePressed", "mouseReleased"})
            chromium().command("Input.dispatchMouseEvent",
                               {{"type", type}, {"x", box[0]}, {"y", box[1]}, {"button", "left"}, {"clickCount", 1}});
    }
    void click(const std::string& id) { clickOn("#" + id); }
    // Keys pressed on the control, as a person moves a slider or a list with the keyboard.
    void pressOn(const std::string& id, const std::string& key, int virtualKey, int times = 1)
    {
        chromium().evaluate("document.getElementById('" + id + "').focus()");
        for (int i = 0; i < times; ++i)
            chromium().pressKey(key, virtualKey);
    }
    // Enter pressed on the focused element, as a person answers a question with the keyboard.
    void pressEnter()
    {
        chromium().command("Input.dispatchKeyEvent", {{"type", "keyDown"}, {"key", "Enter"}, {"code", "Enter"},
                                                      {"windowsVirtualKeyCode", 13}, {"text", "\r"}});
        chromium().command("Input.dispatchKeyEvent",
                           {{"type", "keyUp"}, {"key", "Enter"}, {"code", "Enter"}, {"windowsVirtualKeyCode", 13}});
    }
    // Text typed into the field in place of what it held.
    void type(const std::string& id, const std::string& typed)
    {
        click(id);
        chromium().evaluate("document.getElementById('" + id + "').select()");
        chromium().command("Input.insertText", {{"text", typed}});
    }
    std::vector<std::string> optionTexts(const std::string& id)
    {
        return chromium()
            .evaluate("Array.from(document.getElementById('" + id + "').options, o => o.textContent)")
            .get<std::vector<std::string>>();
    }
    std::string chosenText(const std::string& id)
    {
        return chromium()
            .evaluate("(() => { const s = document.getElementById('" + id + "'); "
                      "return s.selectedIndex < 0 ? '' : s.options[s.selectedIndex].textContent; })()")
            .get<std::string>();
    }

    std::array<uint16_t, 768> rampOf(const wchar_t* output)
    {
        const sim::DisplayState state = machine().component<sim::Displays>().state();
        return machine().component<sim::Displays>().gammaRamp(*state.findSource(output));
    }
    sim::DdcCiResponder& monitor(const std::string& id)
    {
        return *machine().component<sim::DdcCiMonitors>().responder(id);
    }
    int vcpOf(const std::string& id, uint8_t code)
    {
        const auto feature = monitor(id).feature(code);
        return feature ? static_cast<int>(feature->current) : -1;
    }
    // The values of the Set VCP requests of `code` the monitor received since `sinceUs`.
    std::vector<int> writesOf(const std::string& id, int code, uint64_t sinceUs = 0)
    {
        std::vector<int> values;
        for (const sim::I2cTransaction& transaction : machine().component<sim::DdcCiMonitors>().bus(id).log()) {
            const auto& bytes = transaction.bytes;
            if (transaction.direction == sim::I2cTransaction::Direction::Write && transaction.timeUs >= sinceUs &&
                bytes.size() == 7 && bytes[2] == 0x03 && bytes[3] == code)
                values.push_back(bytes[4] << 8 | bytes[5]);
        }
        return values;
    }
    // The Colour-mode settings page, shown: the program's reason in place of its controls, none
    // of which is on screen.
    void expectNoColourModeSettings(const std::string& reason)
    {
        showPage("colourmodes");
        EXPECT_TRUE(chromium().waitFor("document.getElementById('playtone-unsupported').checkVisibility() && "
                                       "document.getElementById('playtone-unsupported').textContent === " +
                                       nlohmann::json(reason).dump()))
            << text("page-colourmodes");
        EXPECT_EQ(chromium().evaluate("['playtone-reset', 'playtone-import', 'playtone-export', 'playtone-refresh']"
                                      ".some(id => document.getElementById(id).checkVisibility())"),
                  false);
    }
    VMK::IDdc& ddc() { return *dynamic_cast<VMK::IDdc*>(product().getPlugin(VMK::kDdcPluginId)); }
    VMK::IDisplay& displays() { return *dynamic_cast<VMK::IDisplay*>(product().getPlugin(VMK::kDisplaysPluginId)); }
    std::wstring commonFolder()
    {
        std::wstring folder;
        dynamic_cast<VMK::IStorage&>(product()).getFolder(VMK::IStorage::kCommonDataFolder, folder);
        return folder;
    }
    std::wstring gammaSettingsFile(DWORD display)
    {
        VMK::DisplayInfo record;
        displays().getDisplayInfo(display, record);
        std::wstring uid;
        displays().getUid(record, uid);
        return VMK::gammaFilePath(commonFolder(), uid, L"gdi.settings");
    }
    // The brightness the display's gamma settings file holds; -1 without the file.
    double savedBrightness(DWORD display)
    {
        const std::vector<uint8_t> bytes = fileBytes(gammaSettingsFile(display));
        double brightness = -1;
        if (bytes.size() == 88)
            std::memcpy(&brightness, bytes.data() + 8, sizeof brightness);
        return brightness;
    }

private:
    std::unique_ptr<HeadlessChromium> chromium_;
};

#define OPEN_PAGE(...)                                                                                         \
    if (!openPage(__VA_ARGS__))                                                                                \
        SKIP_FOR_MISSING_TOOL("no Chromium installed: apt-get install chromium, or name one in MONOVUE_CHROMIUM");

// One browser session on the default machine. The DELL is asleep when the program looks for
// monitors: it and the AOC, which never speaks DDC/CI, are set through their gamma ramps. Once
// the DELL answers, the page's next change brings its DDC/CI back and it speaks for itself with a
// neutral ramp; the AOC keeps its emulation, its settings file and its own readings, and a ramp
// its screen did not take is told. Then the DELL's presets and factory settings.
TEST_F(MonitorControlsTest, TheAocIsSetThroughItsRampAndTheWokenDellOverDdcCiWithPresetsAndFactorySettings)
{
    sim::DdcCiResponder* dell = nullptr;
    OPEN_PAGE([&] {
        dell = machine().component<sim::DdcCiMonitors>().responder(kDellResponder);
        machine().component<sim::DdcCiMonitors>().bus(kDellResponder).detach(kDdcCiAddress);
    });
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('monitor-route').hidden && "
                                   "document.getElementById('brightness-value').textContent === '50'"))
        << chromium().evaluate("document.body.innerText").dump();
    // What the page hides (the running preset's bar, the colour modes no monitor here takes) is
    // not on screen, and the colour preset list shows the preset named beside it.
    EXPECT_EQ(chromium().evaluate(kHiddenButDisplayed), "");
    EXPECT_EQ(chosenText("colour-mode"), text("colour-mode-value"));
    pressOn("brightness", "ArrowRight", 0x27, 2);
    ASSERT_TRUE(machineShows([&] { return rampOf(kDellOutput)[0] == 655; })) << rampOf(kDellOutput)[0]; // 0.02 * 0.5 * 65536
    EXPECT_EQ(dellVcp(0x10), 75) << "the sleeping monitor is not written";

    // The monitor wakes. Once the looks' longest back-off has passed, the page's next write has
    // the plug-in look again: it finds DDC/CI, the write reaches the monitor over DDC/CI, the
    // ramp goes back to neutral and the page shows the monitor's own answer.
    machine().component<sim::DdcCiMonitors>().bus(kDellResponder).attach(kDdcCiAddress, dell);
    EXPECT_TRUE(waitForText("brightness-answer", "52"));
    EXPECT_EQ(chromium().evaluate("document.getElementById('brightness-answer').parentElement.firstChild.textContent"),
              "Monovue keeps: ");
    const uint64_t woken = clock().nowMs();
    ASSERT_TRUE(machineShows([&] { return clock().nowMs() >= woken + 30000; }));
    const uint64_t wokenUs = clock().nowUs();
    pressOn("brightness", "ArrowRight", 0x27);
    ASSERT_TRUE(machineShows([&] { return dellVcp(0x10) == 53; })) << dellVcp(0x10);
    EXPECT_EQ(writesOf(kDellResponder, 0x10, wokenUs), std::vector<int>{53});
    EXPECT_TRUE(machineShows([&] { return rampOf(kDellOutput)[0] == 0 && rampOf(kDellOutput)[255] == 65535; }));
    ASSERT_TRUE(chromium().waitFor("document.getElementById('monitor-route').hidden && "
                                   "document.getElementById('brightness-answer').textContent === '53' && "
                                   "document.getElementById('brightness-answer').parentElement.firstChild.textContent "
                                   "=== 'Monitor reports: '"))
        << chromium().evaluate("document.body.innerText").dump();
    // Back to the monitor's own brightness, which the presets below hold.
    ddc().setVcp(0x10001, 0x10, 75, nullptr);
    ASSERT_TRUE(chromium().waitFor("document.getElementById('brightness-value').textContent === '75'"))
        << chromium().evaluate("document.body.innerText").dump();

    // The AOC, chosen with the keyboard, shows its own values and none of the DELL's.
    pressOn("monitor-current", "ArrowDown", 0x28);
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('monitor-route').hidden && "
                                   "document.getElementById('brightness-answer').textContent === '50'"))
        << chromium().evaluate("document.body.innerText").dump();
    EXPECT_EQ(displays().getCurrentDisplay(), kAoc);
    // Each value is read back on its own: the others may come a moment after the brightness.
    EXPECT_TRUE(waitForText("contrast-answer", "50")) << text("contrast-answer");
    EXPECT_TRUE(waitForText("colour-mode-value", "User 1")) << text("colour-mode-value");
    EXPECT_TRUE(chromium().waitFor("((s) => s.selectedIndex >= 0 && s.options[s.selectedIndex].textContent === 'User 1')"
                                   "(document.getElementById('colour-mode'))"))
        << chosenText("colour-mode");
    // A change of the DELL's meanwhile is not the AOC's to show.
    ddc().setVcp(0x10001, 0x12, 33, nullptr);
    pressOn("brightness", "ArrowLeft", 0x25, 3);
    ASSERT_TRUE(machineShows([&] { return rampOf(kAocOutput)[255] == 64552; })) << rampOf(kAocOutput)[255];
    EXPECT_TRUE(machineShows([&] { return savedBrightness(kAoc) == 0.47; })) << savedBrightness(kAoc);
    EXPECT_TRUE(waitForText("brightness-answer", "47"));
    EXPECT_EQ(dellVcp(0x10), 75);
    EXPECT_EQ(text("contrast-value"), "50");
    EXPECT_TRUE(machineShows([&] { return dellVcp(0x12) == 33; }));

    // Its factory settings are the emulation's neutral setting.
    click("monitor-reset-ask");
    click("monitor-reset-do");
    EXPECT_TRUE(machineShows([&] { return rampOf(kAocOutput)[255] == 65535 && savedBrightness(kAoc) == 0.5; }));
    EXPECT_TRUE(waitForText("brightness-value", "50"));
    EXPECT_TRUE(waitForText("monitor-reset-answer", "The factory settings were restored."));
    EXPECT_TRUE(writesOf(kDellResponder, 0x04).empty());

    // Contrast, moved with the keyboard, reaches the ramp too. A setting that cannot be saved
    // (its file made read-only, as one another user wrote) is shown on the page.
    ASSERT_TRUE(SetFileAttributesW(gammaSettingsFile(kAoc).c_str(), FILE_ATTRIBUTE_READONLY));
    pressOn("contrast", "ArrowRight", 0x27, 2);
    EXPECT_TRUE(machineShows([&] { return rampOf(kAocOutput)[128] == 33225; })) << rampOf(kAocOutput)[128]; // 128 * 257 * 1.01 + 0.5
    EXPECT_TRUE(chromium().waitFor("!document.getElementById('monitor-save-failed').hidden && "
                                   "document.getElementById('monitor-save-failed').textContent.includes('gdi.settings')"))
        << text("monitor-save-failed");
    EXPECT_EQ(savedBrightness(kAoc), 0.5);

    // A system that takes no ramp but the one shown: the page shows what the screen keeps, and
    // says that it did not take the change.
    const auto gammaRange = [&](uint32_t range) {
        machine().component<sim::Displays>().update([range](sim::DisplayState& state) {
            state.gammaRange = range;
            return true;
        });
    };
    gammaRange(0);
    const std::array<uint16_t, 768> shown = rampOf(kAocOutput);
    pressOn("brightness", "ArrowRight", 0x27);
    EXPECT_TRUE(chromium().waitFor("!document.getElementById('monitor-ramp-refused').hidden && "
                                   "document.getElementById('brightness-value').textContent === '50' && "
                                   "document.getElementById('brightness-answer').textContent === '50'"))
        << chromium().evaluate("document.body.innerText").dump();
    EXPECT_EQ(text("monitor-ramp-refused"), "The screen did not take brightness 51: the system refused the gamma "
                                            "ramp, so the screen shows what it showed before, and Monovue keeps that.");
    EXPECT_EQ(rampOf(kAocOutput), shown);
    gammaRange(128);

    pressOn("monitor-current", "ArrowUp", 0x26);
    ASSERT_TRUE(chromium().waitFor("document.getElementById('monitor-route').hidden && "
                                   "document.getElementById('brightness-answer').textContent === '75'"))
        << chromium().evaluate("document.body.innerText").dump();
    std::ofstream(buildFolder() + "/monitor-page-gamma.png", std::ios::binary) << chromium().screenshot();

    // Presets, offered now that the DELL speaks DDC/CI: one saved from its values (its contrast
    // set back first), applied with its progress and cancelled midway (the monitor's bus held,
    // so that the cancel comes while the apply waits for it), applied whole, exported, deleted
    // and imported again; then the monitor's factory settings.
    ddc().setVcp(0x10001, 0x12, 75, nullptr);
    ASSERT_TRUE(machineShows([&] { return dellVcp(0x12) == 75; }));
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('preset-controls').hidden && "
                                   "document.getElementById('brightness-answer').textContent === '75'"))
        << chromium().evaluate("document.body.innerText").dump();
    type("preset-name", "Evening");
    click("preset-save");
    ASSERT_TRUE(waitForText("preset-answer", "Saved the monitor's values.")) << text("preset-answer");
    EXPECT_EQ(optionTexts("preset-list"), std::vector<std::string>{"Evening"});
    std::wstring userFolder;
    dynamic_cast<VMK::IStorage&>(product()).getFolder(VMK::IStorage::kUserDataFolder, userFolder);
    const std::wstring presetFile = userFolder + L"\\DEL40EEJ42MC774133I.preset";
    const std::string evening = "<preset name=\"Evening\"><pair><vcp value=\"18\"/><value value=\"75\"/></pair>"
                                "<pair><vcp value=\"20\"/><value value=\"5\"/></pair>"
                                "<pair><vcp value=\"16\"/><value value=\"75\"/></pair></preset>";
    EXPECT_TRUE(machineShows([&] { return fileText(presetFile).find(evening) != std::string::npos; })) << fileText(presetFile);

    // The person changes the monitor at its buttons, then applies the preset and cancels it.
    monitor(kDellResponder).userSetValue(0x10, 30);
    monitor(kDellResponder).userSetValue(0x12, 20);
    monitor(kDellResponder).userSetValue(0x14, 8);
    const auto held = std::make_shared<HoldJob>();
    ddc().post(0, held, nullptr);
    ASSERT_TRUE(held->waitUntilHeld());
    const uint64_t applied = clock().nowUs();
    click("preset-apply");
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('preset-running').hidden && "
                                   "document.getElementById('preset-progress').value >= 1"));
    click("preset-cancel");
    ASSERT_TRUE(waitForText("preset-answer", "Cancelling…"));
    held->release();
    ASSERT_TRUE(chromium().waitFor("document.getElementById('preset-answer').textContent.startsWith('Cancelled') && "
                                   "document.getElementById('preset-running').hidden"))
        << text("preset-answer");
    // At most the value the monitor was being given when the cancel came; nothing after it.
    EXPECT_LE(writesOf(kDellResponder, 0x12, applied).size(), 1u);
    EXPECT_TRUE(writesOf(kDellResponder, 0x14, applied).empty());
    EXPECT_TRUE(writesOf(kDellResponder, 0x10, applied).empty());
    EXPECT_EQ(dellVcp(0x10), 30);
    EXPECT_EQ(dellVcp(0x14), 8);
    // The page shows what the monitor holds.
    EXPECT_TRUE(chromium().waitFor("document.getElementById('brightness-answer').textContent === '30' && "
                                   "document.getElementById('colour-mode-answer').textContent === '9300 K' && "
                                   "document.getElementById('contrast-answer').textContent === '" +
                                   std::to_string(dellVcp(0x12)) + "'"))
        << chromium().evaluate("document.body.innerText").dump();

    click("preset-apply");
    ASSERT_TRUE(waitForText("preset-answer", "Applied.")) << text("preset-answer");
    // Its bar shows the end.
    EXPECT_TRUE(chromium().waitFor("document.getElementById('preset-progress').value === 100 && "
                                   "document.getElementById('preset-progress').checkVisibility()"));
    EXPECT_EQ((std::vector<int>{dellVcp(0x12), dellVcp(0x14), dellVcp(0x10)}), (std::vector<int>{75, 5, 75}));
    EXPECT_TRUE(chromium().waitFor("document.getElementById('brightness-answer').textContent === '75' && "
                                   "document.getElementById('colour-mode-answer').textContent === '6500 K'"));

    const std::wstring exported = L"C:\\Users\\User\\Documents\\evening.xml";
    machine().component<sim::FileDialogs>().answerNext(exported);
    click("preset-export");
    ASSERT_TRUE(waitForText("preset-answer", "Exported.")) << text("preset-answer");
    EXPECT_NE(fileText(exported).find("<presets pnp=\"DEL40EE\">" + evening + "</presets>"), std::string::npos)
        << fileText(exported);
    // An export cancelled in its dialog, and one over a file that cannot be written (the one
    // just written, made read-only, its replacement confirmed): each told as what it was.
    machine().component<sim::FileDialogs>().cancelNext();
    click("preset-export");
    EXPECT_TRUE(waitForText("preset-answer", "Export cancelled.")) << text("preset-answer");
    ASSERT_TRUE(SetFileAttributesW(exported.c_str(), FILE_ATTRIBUTE_READONLY));
    machine().component<sim::FileDialogs>().answerNext(exported);
    machine().component<sim::MessageBoxes>().answerNext(IDYES);
    click("preset-export");
    EXPECT_TRUE(waitForText("preset-answer", "The presets could not be written to that file.")) << text("preset-answer");
    ASSERT_TRUE(SetFileAttributesW(exported.c_str(), FILE_ATTRIBUTE_NORMAL));

    // Deleting asks first, with the focus on keeping the preset: Enter keeps it.
    click("preset-delete");
    ASSERT_TRUE(chromium().waitFor("document.getElementById('preset-delete-question').textContent === "
                                   "'Delete the preset \"Evening\"?' && document.activeElement.id === 'preset-delete-keep'"));
    pressEnter();
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('preset-delete-confirm').checkVisibility()"));
    EXPECT_EQ(optionTexts("preset-list"), std::vector<std::string>{"Evening"});
    click("preset-delete");
    click("preset-delete-do");
    ASSERT_TRUE(chromium().waitFor("document.getElementById('preset-list').options.length === 0"));
    EXPECT_TRUE(machineShows([&] { return fileText(presetFile).find("Evening") == std::string::npos; }));
    // An import cancelled, and one of a file that holds no presets: nothing comes back yet.
    machine().component<sim::FileDialogs>().cancelNext();
    click("preset-import");
    EXPECT_TRUE(waitForText("preset-answer", "Import cancelled.")) << text("preset-answer");
    const std::wstring notes = L"C:\\Users\\User\\Documents\\notes.xml";
    ASSERT_TRUE(writeFileText(notes, "<notes>Evening</notes>"));
    machine().component<sim::FileDialogs>().answerNext(notes);
    click("preset-import");
    EXPECT_TRUE(waitForText("preset-answer", "That file holds no presets Monovue can read.")) << text("preset-answer");
    EXPECT_TRUE(optionTexts("preset-list").empty());
    machine().component<sim::FileDialogs>().answerNext(exported);
    click("preset-import");
    ASSERT_TRUE(waitForText("preset-answer", "Imported.")) << text("preset-answer");
    // Every export and import dialog starts in the user's Documents, which a standard user can write.
    const std::vector<sim::FileDialogRecord> presetDialogs = machine().component<sim::FileDialogs>().shown();
    ASSERT_EQ(presetDialogs.size(), 6u);
    for (const sim::FileDialogRecord& shown : presetDialogs)
        EXPECT_EQ(shown.initialFolder, L"C:\\Users\\User\\Documents") << shown.save;
    EXPECT_EQ(optionTexts("preset-list"), std::vector<std::string>{"Evening"});
    EXPECT_TRUE(machineShows([&] { return fileText(presetFile).find(evening) != std::string::npos; })) << "kept";

    // A second preset: the one chosen in the list with the keyboard is the one deleted.
    type("preset-name", "Night");
    click("preset-save");
    ASSERT_TRUE(waitForText("preset-answer", "Saved the monitor's values.")) << text("preset-answer");
    const std::vector<std::string> names = optionTexts("preset-list");
    ASSERT_EQ(names.size(), 2u);
    ASSERT_EQ(chosenText("preset-list"), "Evening");
    if (names[1] == "Night")
        pressOn("preset-list", "ArrowDown", 0x28);
    else
        pressOn("preset-list", "ArrowUp", 0x26);
    ASSERT_EQ(chosenText("preset-list"), "Night");
    click("preset-delete");
    click("preset-delete-do");
    ASSERT_TRUE(waitForText("preset-answer", "Deleted \"Night\".")) << text("preset-answer");
    // The removal runs on the plug-in's thread: the page lists the presets again once it ran.
    EXPECT_TRUE(chromium().waitFor("document.getElementById('preset-list').options.length === 1"));
    EXPECT_EQ(optionTexts("preset-list"), std::vector<std::string>{"Evening"});
    EXPECT_TRUE(machineShows([&] {
        const std::string kept = fileText(presetFile);
        return kept.find(evening) != std::string::npos && kept.find("Night") == std::string::npos;
    })) << fileText(presetFile);

    // A monitor keeps at most 1,000 presets: an import takes what fits and says how many it left,
    // and a save under a new name is refused with the reason.
    std::string many = "<presets pnp=\"DEL40EE\">";
    for (int i = 0; i < 1001; ++i)
        many += "<preset name=\"P" + std::to_string(1000 + i) + "\"><pair><vcp value=\"16\"/><value value=\"" +
                std::to_string(i % 100) + "\"/></pair></preset>";
    ASSERT_TRUE(writeFileText(notes, many + "</presets>"));
    machine().component<sim::FileDialogs>().answerNext(notes);
    click("preset-import");
    ASSERT_TRUE(waitForText("preset-answer", "Imported. A monitor keeps at most 1,000 presets of up to 32 values each: "
                                             "2 more were left out."))
        << text("preset-answer");
    ASSERT_TRUE(chromium().waitFor("document.getElementById('preset-list').options.length === 1000"));
    type("preset-name", "Later");
    click("preset-save");
    EXPECT_TRUE(waitForText("preset-answer", "This monitor keeps 1,000 presets, the most Monovue keeps: delete one to "
                                             "save another."))
        << text("preset-answer");
    EXPECT_TRUE(machineShows([&] { return fileText(presetFile).find("P1998") != std::string::npos; }));
    EXPECT_EQ(fileText(presetFile).find("P1999"), std::string::npos);

    // Contrast and colour preset, moved with the keyboard, reach the monitor.
    ASSERT_TRUE(chromium().waitFor("document.getElementById('contrast').value === '75' && "
                                   "document.getElementById('colour-mode').value === '5'"));
    pressOn("contrast", "ArrowLeft", 0x25, 5);
    EXPECT_TRUE(machineShows([&] { return dellVcp(0x12) == 70; })) << dellVcp(0x12);
    pressOn("colour-mode", "ArrowDown", 0x28);
    EXPECT_TRUE(machineShows([&] { return dellVcp(0x14) == 8; })) << dellVcp(0x14);
    EXPECT_TRUE(waitForText("colour-mode-answer", "9300 K"));

    // Factory settings: asked for and kept first, which writes nothing; then asked for and
    // confirmed, which brings every setting back.
    monitor(kDellResponder).userSetValue(0x10, 30);
    const uint64_t reset = clock().nowUs();
    click("monitor-reset-ask");
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('monitor-reset-confirm').hidden"));
    // The focus is on keeping: one Enter restores nothing.
    pressEnter();
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('monitor-reset-confirm').checkVisibility() && "
                                   "document.getElementById('monitor-reset-ask').checkVisibility()"));
    click("monitor-reset-ask");
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('monitor-reset-confirm').hidden"));
    click("monitor-reset-keep");
    ASSERT_TRUE(chromium().waitFor("document.getElementById('monitor-reset-confirm').hidden && "
                                   "!document.getElementById('monitor-reset-ask').hidden"));
    click("monitor-reset-ask");
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('monitor-reset-confirm').hidden"));
    click("monitor-reset-do");
    EXPECT_TRUE(machineShows([&] { return writesOf(kDellResponder, 0x04, reset) == std::vector<int>{1}; }));
    EXPECT_EQ((std::vector<int>{dellVcp(0x10), dellVcp(0x12), dellVcp(0x14)}), (std::vector<int>{75, 75, 5}));
    EXPECT_TRUE(chromium().waitFor("document.getElementById('monitor-reset-answer').textContent === "
                                   "'The factory settings were restored.' && "
                                   "document.getElementById('brightness-answer').textContent === '75'"))
        << chromium().evaluate("document.body.innerText").dump();
}

constexpr const char* kColourModesClosed = "This monitor does not take colour modes from Monovue.";

// The default machine with the program's hidden window and tray icon, where its hotkeys arrive and
// its balloons show.
class ClosedColourModesTest : public MonitorControlsTest {
protected:
    ClosedColourModesTest()
    {
        withHiddenWindow();
        withTrayIcon();
    }
    // Whether the tray has shown a balloon with `text`.
    bool balloonSays(const std::string& text)
    {
        for (const sim::Balloon& balloon : machine().component<sim::NotificationArea>().balloons())
            if (balloon.text == sim::fromUtf8(text))
                return true;
        return false;
    }
};

// The DELL lists colour modes but its application key keeps them closed: the Colour-mode settings
// page offers nothing and says why, a mode it lists put in the hotkey's cycle is not written when
// the hotkey is pressed (a balloon says why), and a batch write or a reset sent through the bridge
// is refused and told.
TEST_F(ClosedColourModesTest, TheDellsClosedColourModesAreOfferedNowhereAndWrittenByNoPath)
{
    OPEN_PAGE();
    ASSERT_TRUE(chromium().waitFor("document.getElementById('monitor-name').textContent.includes('DELL')"))
        << text("monitor-name");
    expectNoColourModeSettings(kColourModesClosed);

    // A mode the DELL lists, taken into the colour-mode hotkey's cycle on the Hotkeys page, which
    // serves every monitor; pressed while the DELL is the current one, it writes nothing.
    showPage("hotkeys");
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('hotkeys-enabled').disabled"));
    if (chromium().evaluate("document.getElementById('hotkeys-enabled').checked") != true)
        click("hotkeys-enabled");
    ASSERT_TRUE(chromium().waitFor("document.getElementById('hotkeys-enabled').checked"));
    type("hotkey-value-colormode", "2");
    click("hotkey-add-colormode");
    ASSERT_TRUE(chromium().waitFor("document.getElementById('hotkey-list-colormode').textContent.includes('2')"))
        << text("hotkey-list-colormode");
    EXPECT_TRUE(machine().component<sim::Desktop>().pressHotkey(MOD_CONTROL | MOD_ALT, 'C'));
    EXPECT_TRUE(machineShows([&] { return balloonSays(kColourModesClosed); }));

    // Sent through the bridge anyway (an older page, a script): refused, and the status line says why.
    chromium().evaluate("window.external.call('ddc.batch_set', '220,2,1')");
    EXPECT_TRUE(waitForText("status", std::string("Colour mode was not changed: ") + kColourModesClosed))
        << text("status");
    chromium().evaluate("window.external.setData('display.reset_colormode', '3')");
    EXPECT_TRUE(waitForText("status", std::string("display.reset_colormode was not changed: ") + kColourModesClosed))
        << text("status");
    chromium().evaluate("window.external.call('playtone.reset', '')");
    EXPECT_TRUE(writesOf(kDellResponder, 0xDC).empty());
}

// Monitors whose firmware answers what they cannot hold (the shipped slow-monitors machine).
class SlowMonitorsControlsTest : public MonitorControlsTest {
protected:
    SlowMonitorsControlsTest() : MonitorControlsTest(shippedMachine("slow-monitors")) {}

    // How the slider's thumb is drawn: "visible" or "hidden".
    std::string thumb(const std::string& id) { return chromium().innerPartStyle(id, "thumb", "visibility"); }
    // How the slider's track is filled up to the thumb: "none", or the image that fills it.
    std::string fill(const std::string& id) { return chromium().innerPartStyle(id, "track", "background-image"); }
    // How many Get VCP of the code the monitor received since `sinceUs`.
    size_t readsOf(const std::string& id, int code, uint64_t sinceUs)
    {
        size_t reads = 0;
        for (const sim::I2cTransaction& transaction : machine().component<sim::DdcCiMonitors>().bus(id).log()) {
            const auto& bytes = transaction.bytes;
            reads += transaction.direction == sim::I2cTransaction::Direction::Write && transaction.timeUs >= sinceUs &&
                     bytes.size() == 5 && bytes[2] == 0x01 && bytes[3] == code;
        }
        return reads;
    }
};

// The current monitor answers brightness 140 of a maximum of 100 and colour preset 0x0C of a
// maximum of 0x0B: each control shows no value beside "value unknown" (a slider neither thumb nor
// fill), a key that steps the slider asks the monitor again instead of writing, and a click or a
// choice sets a value, which reaches the monitor and shows on the control again.
TEST_F(SlowMonitorsControlsTest, AValueTheMonitorCannotHoldShowsNoneOnItsControlUntilOneIsSet)
{
    OPEN_PAGE();
    ASSERT_TRUE(chromium().waitFor("document.getElementById('brightness-value').textContent === 'value unknown' && "
                                   "document.getElementById('colour-mode-value').textContent === 'value unknown' && "
                                   "document.getElementById('contrast-value').textContent === '50'"))
        << chromium().evaluate("document.body.innerText").dump();
    EXPECT_EQ(thumb("brightness"), "hidden");
    EXPECT_EQ(chromium().evaluate("document.getElementById('brightness').getAttribute('aria-valuetext')"), "value unknown");
    EXPECT_EQ(thumb("contrast"), "visible");
    EXPECT_EQ(chosenText("colour-mode"), "");
    EXPECT_EQ(optionTexts("colour-mode"), (std::vector<std::string>{"6500 K", "9300 K", "User 1", "User 2"}));
    EXPECT_EQ(chromium().evaluate("document.getElementById('brightness').disabled || "
                                  "document.getElementById('colour-mode').disabled"),
              false);
    EXPECT_EQ(fill("brightness"), "none");
    EXPECT_NE(fill("contrast"), "none");

    // Right, reached with Tab, would step from the hidden place of the thumb: nothing is written,
    // the monitor is asked again, and its answer, 35 since it was set at its buttons, is shown.
    ASSERT_TRUE(monitor("over-maximum").userSetValue(0x10, 35));
    const uint64_t asked = clock().nowUs();
    chromium().evaluate("document.getElementById('monitor-current').focus()");
    chromium().pressKey("Tab", 0x09);
    ASSERT_EQ(chromium().evaluate("document.activeElement.id"), "brightness");
    chromium().pressKey("ArrowRight", 0x27);
    EXPECT_TRUE(machineShows([&] { return readsOf("over-maximum", 0x10, asked) > 0; }));
    EXPECT_TRUE(chromium().waitFor("document.getElementById('brightness-value').textContent === '35' && "
                                   "document.getElementById('brightness').value === '35'"))
        << chromium().evaluate("document.body.innerText").dump();
    EXPECT_EQ(thumb("brightness"), "visible");
    EXPECT_NE(fill("brightness").find("35%"), std::string::npos) << fill("brightness");
    EXPECT_EQ(writesOf("over-maximum", 0x10, asked), std::vector<int>{});
    EXPECT_EQ(vcpOf("over-maximum", 0x10), 35);

    // Back above its maximum at its buttons, read again as the page is shown again: unknown once
    // more. Page Down and Left ask again too and write nothing; the answer is still unknown.
    ASSERT_TRUE(monitor("over-maximum").userSetValue(0x10, 140));
    showPage("display");
    showPage("monitor");
    ASSERT_TRUE(chromium().waitFor("document.getElementById('brightness-value').textContent === 'value unknown'"))
        << chromium().evaluate("document.body.innerText").dump();
    EXPECT_EQ(fill("brightness"), "none");
    const uint64_t askedAgain = clock().nowUs();
    pressOn("brightness", "PageDown", 0x22);
    EXPECT_TRUE(machineShows([&] { return readsOf("over-maximum", 0x10, askedAgain) > 0; }));
    const uint64_t askedLast = clock().nowUs();
    pressOn("brightness", "ArrowLeft", 0x25);
    EXPECT_TRUE(machineShows([&] { return readsOf("over-maximum", 0x10, askedLast) > 0; }));
    EXPECT_EQ(writesOf("over-maximum", 0x10, askedAgain), std::vector<int>{});
    EXPECT_EQ(vcpOf("over-maximum", 0x10), 140);
    EXPECT_EQ(text("brightness-value"), "value unknown");
    EXPECT_EQ(thumb("brightness"), "hidden");
    EXPECT_EQ(fill("brightness"), "none");

    // A click in the middle of the track sets the brightness there.
    click("brightness");
    ASSERT_TRUE(chromium().waitFor("document.getElementById('brightness-value').textContent !== 'value unknown'"));
    const int clicked = std::stoi(text("brightness-value"));
    EXPECT_NEAR(clicked, 50, 5);
    EXPECT_TRUE(machineShows([&] { return vcpOf("over-maximum", 0x10) == clicked; })) << vcpOf("over-maximum", 0x10);
    EXPECT_EQ(thumb("brightness"), "visible");
    EXPECT_NE(fill("brightness"), "none");
    // Of 0..100, filled as far as the value.
    EXPECT_NE(fill("brightness").find(std::to_string(clicked) + "%"), std::string::npos) << fill("brightness");
    EXPECT_EQ(chromium().evaluate("document.getElementById('brightness').getAttribute('aria-valuetext')"), nullptr);
    // The list, moved with the keyboard, takes its first preset.
    pressOn("colour-mode", "ArrowDown", 0x28);
    EXPECT_TRUE(machineShows([&] { return vcpOf("over-maximum", 0x14) == 5; })) << vcpOf("over-maximum", 0x14);
    EXPECT_TRUE(waitForText("colour-mode-value", "6500 K"));
    EXPECT_EQ(chosenText("colour-mode"), "6500 K");
}

// Home, End and a click that name the very value where the hidden thumb of an unknown value
// stands (0 at first, else the last value known) set it all the same: it reaches the monitor and
// shows beside the slider.
TEST_F(SlowMonitorsControlsTest, HomeEndAndAClickAtTheHiddenThumbSetTheValueTheyName)
{
    OPEN_PAGE();
    const auto unknownAgain = [&] {
        ASSERT_TRUE(monitor("over-maximum").userSetValue(0x10, 140));
        showPage("display");
        showPage("monitor");
        ASSERT_TRUE(chromium().waitFor("document.getElementById('brightness-value').textContent === 'value unknown'"))
            << chromium().evaluate("document.body.innerText").dump();
    };
    // Written as the slider moves and again as it is let go: each write the value named.
    const auto expectSet = [&](uint64_t sinceUs, int value) {
        EXPECT_TRUE(machineShows([&] {
            const std::vector<int> writes = writesOf("over-maximum", 0x10, sinceUs);
            return !writes.empty() && std::count(writes.begin(), writes.end(), value) == std::ssize(writes);
        })) << ::testing::PrintToString(writesOf("over-maximum", 0x10, sinceUs));
        EXPECT_TRUE(machineShows([&] { return vcpOf("over-maximum", 0x10) == value; })) << vcpOf("over-maximum", 0x10);
        EXPECT_TRUE(waitForText("brightness-value", std::to_string(value))) << text("brightness-value");
        EXPECT_EQ(thumb("brightness"), "visible");
    };
    ASSERT_TRUE(chromium().waitFor("document.getElementById('brightness-value').textContent === 'value unknown'"))
        << chromium().evaluate("document.body.innerText").dump();

    ASSERT_EQ(chromium().evaluate("document.getElementById('brightness').value"), "0");
    uint64_t since = clock().nowUs();
    pressOn("brightness", "Home", 0x24);
    expectSet(since, 0);

    // End from 0 moves the thumb; unknown again, the thumb stays hidden at 100, and End again.
    since = clock().nowUs();
    pressOn("brightness", "End", 0x23);
    expectSet(since, 100);
    unknownAgain();
    ASSERT_EQ(chromium().evaluate("document.getElementById('brightness').value"), "100");
    since = clock().nowUs();
    pressOn("brightness", "End", 0x23);
    expectSet(since, 100);

    // A click in the middle sets a value; unknown again, a second click at the same place.
    click("brightness");
    ASSERT_TRUE(chromium().waitFor("document.getElementById('brightness-value').textContent !== '100'"));
    const int clicked = std::stoi(text("brightness-value"));
    EXPECT_TRUE(machineShows([&] { return vcpOf("over-maximum", 0x10) == clicked; })) << vcpOf("over-maximum", 0x10);
    unknownAgain();
    ASSERT_EQ(chromium().evaluate("document.getElementById('brightness').value"), std::to_string(clicked));
    since = clock().nowUs();
    click("brightness");
    expectSet(since, clicked);
}

class BrandColourModesTest : public MonitorControlsTest {
protected:
    BrandColourModesTest() : MonitorControlsTest(brandDesk()) {}
};

// The brand's monitors list their colour modes (VCP DC) and take a choice among them: chosen by
// name with the keyboard, each by its family's names; the other maker's monitor lists modes but
// keeps them closed. Every page names a mode alike.
TEST_F(BrandColourModesTest, AColourModeIsChosenByNameAndEveryPageNamesItAlike)
{
    OPEN_PAGE();
    // The commercial monitor is the current one: its family's names.
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('monitor-colour-mode-row').hidden && "
                                   "document.getElementById('monitor-colour-mode-value').textContent === 'Night View'"))
        << chromium().evaluate("document.body.innerText").dump();
    EXPECT_EQ(optionTexts("monitor-colour-mode"), (std::vector<std::string>{"Standard", "Theater", "Scenery", "sRGB",
                                                                             "Game", "Night View", "Reading", "Darkroom"}));
    pressOn("monitor-colour-mode", "ArrowUp", 0x26);
    EXPECT_TRUE(machineShows([&] { return vcpOf("commercial", 0xDC) == 21; })) << vcpOf("commercial", 0xDC);
    EXPECT_TRUE(waitForText("monitor-colour-mode-answer", "Game"));

    // One table: the Colour-mode settings and Display pages name the modes alike.
    showPage("colourmodes");
    const std::string modeOption = "Array.from(document.getElementById('playtone-reset-mode').options)";
    ASSERT_TRUE(chromium().waitFor(modeOption + ".some(o => o.value === '21')"));
    EXPECT_EQ(chromium().evaluate(modeOption + ".find(o => o.value === '21').textContent"), "Game");
    EXPECT_EQ(chromium().evaluate(modeOption + ".find(o => o.value === '3').textContent"), "Theater");
    showPage("display");
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('display-brand').hidden"));
    EXPECT_EQ(chromium().evaluate("document.querySelector('#display-reset-modes input[value=\"3\"]')"
                                  ".parentElement.textContent.trim()"),
              "Theater");
    // Its capabilities list neither the on-screen positions nor picture by picture, and only three
    // of the modes that reset: nothing else is offered, and no mode without a name.
    EXPECT_EQ(chromium().evaluate("document.getElementById('display-osd-target').checkVisibility() || "
                                  "document.getElementById('display-pbp-apply').checkVisibility()"),
              false);
    EXPECT_EQ(chromium().evaluate("Array.from(document.querySelectorAll('#display-reset-modes label'), "
                                  "l => l.checkVisibility() ? l.textContent.trim() : '').join('|')"),
              "Theater|sRGB|Scenery");
    showPage("monitor");
    EXPECT_EQ(chromium().evaluate("Array.from(document.getElementById('monitor-colour-mode').options)"
                                  ".find(o => o.value === '3').textContent"),
              "Theater");

    // The gaming monitor, chosen with the keyboard, names the same value otherwise.
    pressOn("monitor-current", "ArrowUp", 0x26);
    ASSERT_TRUE(chromium().waitFor("document.getElementById('monitor-colour-mode-value').textContent === 'sRGB'"))
        << chromium().evaluate("document.body.innerText").dump();
    EXPECT_EQ(optionTexts("monitor-colour-mode"),
              (std::vector<std::string>{"Cinema", "Scenery", "sRGB", "User", "Racing", "RTS/RPG", "FPS", "MOBA"}));
    pressOn("monitor-colour-mode", "ArrowDown", 0x28, 4);
    EXPECT_TRUE(machineShows([&] { return vcpOf("gaming", 0xDC) == 19; })) << vcpOf("gaming", 0xDC);
    EXPECT_TRUE(waitForText("monitor-colour-mode-answer", "FPS"));
    EXPECT_EQ(vcpOf("commercial", 0xDC), 21);

    // When the person returns to the desktop, application sync's restore action sets its mode
    // ("Racing" unless the person named another) over one chosen here, on a monitor that lists
    // that mode; the commercial monitor lists no "Racing" (17) and keeps its choice.
    auto* appSync = dynamic_cast<VMK::IAppSync*>(product().getPlugin(VMK::kAppSyncPluginId));
    ASSERT_NE(appSync, nullptr);
    ASSERT_NE(appSync->getAction(), nullptr);
    EXPECT_TRUE(appSync->getAction()->restoreAll(0));
    EXPECT_TRUE(machineShows([&] { return vcpOf("gaming", 0xDC) == 17; })) << vcpOf("gaming", 0xDC);
    EXPECT_TRUE(waitForText("monitor-colour-mode-value", "Racing")) << text("monitor-colour-mode-value");
    EXPECT_EQ(vcpOf("commercial", 0xDC), 21);

    // The other maker's monitor lists modes but keeps them closed: none is offered.
    pressOn("monitor-current", "ArrowDown", 0x28, 2);
    ASSERT_TRUE(chromium().waitFor("document.getElementById('monitor-name').textContent.includes('27G1G4')"))
        << text("monitor-name");
    EXPECT_TRUE(chromium().waitFor("document.getElementById('monitor-colour-mode-row').hidden"));
    EXPECT_EQ(chromium().evaluate("document.getElementById('monitor-colour-mode-row').checkVisibility()"), false);
    // A mode sent to it anyway (an older page, a script) is refused, and the page says why.
    EXPECT_EQ(chromium().evaluate("window.external.setData('ddc.vcp220', '11')"), false);
    EXPECT_TRUE(waitForText("status", "Colour mode was not changed: This monitor does not take colour modes from Monovue."))
        << text("status");
    EXPECT_EQ(vcpOf("other", 0xDC), 3);
    EXPECT_TRUE(writesOf("other", 0xDC).empty());
}

// The 27G1G4 is the brand's, but its application key (0) keeps its colour modes closed: the
// Colour-mode settings page offers no reset, import or export there and says why; an import or a
// reset asked for anyway is refused and names the reason; a batch write of a mode reaches the
// monitors that open their modes and not it.
TEST_F(BrandColourModesTest, TheColourModeSettingsOfAMonitorThatKeepsItsModesClosedOfferNothingAndWriteNothing)
{
    OPEN_PAGE();
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('monitor-colour-mode-row').hidden"));
    pressOn("monitor-current", "ArrowDown", 0x28);
    ASSERT_TRUE(chromium().waitFor("document.getElementById('monitor-name').textContent.includes('27G1G4')"))
        << text("monitor-name");
    expectNoColourModeSettings(kColourModesClosed);

    // An import asked for through the bridge: its dialog shows, and nothing is written.
    const std::wstring file = L"C:\\Users\\User\\Documents\\modes.txml";
    ASSERT_TRUE(writeFileText(file, "<Playtone><PlaytoneMode key=\"220\" value=\"11\"/></Playtone>"));
    machine().component<sim::FileDialogs>().answerNext(file);
    chromium().evaluate("window.external.call('playtone.import', '')");
    EXPECT_TRUE(waitForText("playtone-answer", std::string("Nothing was imported: ") + kColourModesClosed))
        << text("playtone-answer");
    chromium().evaluate("window.external.call('playtone.reset', '')");

    // A batch write to every monitor that lists colour modes reaches the two that open them.
    const nlohmann::json listing = chromium().evaluate("window.external.getData('ddc.batch220')");
    ASSERT_TRUE(listing.is_string());
    const nlohmann::json indexes = nlohmann::json::parse(listing.get<std::string>())["values"];
    ASSERT_EQ(indexes.size(), 3u) << listing;
    std::string arguments = "220,11";
    for (const auto& index : indexes)
        arguments += "," + index.get<std::string>();
    chromium().evaluate("window.external.call('ddc.batch_set', " + nlohmann::json(arguments).dump() + ")");
    EXPECT_TRUE(machineShows([&] { return vcpOf("gaming", 0xDC) == 11 && vcpOf("commercial", 0xDC) == 11; }))
        << vcpOf("gaming", 0xDC) << " " << vcpOf("commercial", 0xDC);
    EXPECT_TRUE(waitForText("status", std::string("Colour mode was not changed: ") + kColourModesClosed))
        << text("status");
    EXPECT_TRUE(writesOf("other", 0xDC).empty());
    EXPECT_EQ(vcpOf("other", 0xDC), 3);
}

} // namespace
} // namespace test
