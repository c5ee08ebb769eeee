// The pages of the brand's monitors used as a person uses them, on the brand desk (the shipped
// sim/machines/brand-monitors.xml, the gaming JYT27Q chosen as current): the Colour-mode settings page
// (export under a name typed without extension, import of a file with values the monitor does
// not take, of a file that is not there, reset of a chosen mode, reading again) and the Display
// page's own features of the monitor (on-screen moves, colour-mode resets, picture by picture),
// each followed to the gaming monitor's bus; then every page shown once, without an error.
#include "PageControls.h"

#include "support/BrandDesk.h"
#include "support/DdcWrites.h"
#include "support/MachineFiles.h"

#include <IDisplay.h>
#include <IPlugin.h>
#include <presenter/CurrentProduct.h>

#include <sim/FileDialogs.h>

#include <algorithm>

namespace test {
namespace {

const char* const kPages[] = {"monitor", "profiles", "preferences", "mouse", "rotation", "colourmodes",
                              "partition", "appsync", "display", "hotkeys", "about"};

class BrandPagesControlsTest : public PageControlsTest {
protected:
    BrandPagesControlsTest() : PageControlsTest(brandDesk()) {}

    static bool sent(int code, int value)
    {
        const std::vector<int> values = vcpValuesSent("gaming", code);
        return std::find(values.begin(), values.end(), value) != values.end();
    }
    std::string answer() { return text("playtone-answer"); }
    // The display whose EDID name holds `name`; 0 when none does.
    static DWORD displayNamed(VMK::IDisplay& displays, const std::wstring& name)
    {
        std::list<VMK::DisplayInfo> records;
        displays.getActiveDisplayInfos(records);
        for (const VMK::DisplayInfo& record : records) {
            if (record.monitorName.find(name) != std::wstring::npos)
                return static_cast<DWORD>(record.displayId);
        }
        return 0;
    }
    // Script: true once the Colour-mode settings page shows its controls and no reason for
    // their absence, or (`offered` false) the reason and no controls.
    static std::string colourModesOffered(bool offered)
    {
        const std::string reason = "This monitor does not take colour modes from Monovue.";
        const std::string page = "document.getElementById('page-colourmodes')";
        return std::string(offered ? "" : "!") + "document.getElementById('playtone-controls').checkVisibility() && " +
               (offered ? "!" : "") + page + ".innerText.includes(" + nlohmann::json(reason).dump() + ") && " +
               (offered ? "!" : "") + "document.getElementById('playtone-unsupported').checkVisibility()";
    }
    std::string skipped()
    {
        return chromium().evaluate("Array.from(document.querySelectorAll('#playtone-skipped li'), "
                                   "li => li.textContent).join('|')").get<std::string>();
    }
};

TEST_F(BrandPagesControlsTest, ColourModeFilesResetsAndTheMonitorsOwnFeaturesReachTheGamingMonitor)
{
    OPEN_SHELL();
    auto& dialogs = machine().component<sim::FileDialogs>();
    // The gaming monitor chosen as the current display on the Display page.
    ASSERT_TRUE(showPage("display"));
    const nlohmann::json gaming = chromium().evaluate(
        "Array.from(document.getElementById('display-current').options, o => o.textContent).find(t => t.includes('JYT27Q'))");
    ASSERT_TRUE(gaming.is_string()) << text("display-current");
    ASSERT_TRUE(choose("#display-current", gaming.get<std::string>()));
    ASSERT_TRUE(chromium().waitFor("document.getElementById('display-desc').textContent.includes('JYT27Q')"))
        << text("display-desc");
    ASSERT_TRUE(showPage("colourmodes"));
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('playtone-controls').hidden")) << text("page-colourmodes");
    // The gaming monitor takes colour modes: no reason why not is shown.
    EXPECT_TRUE(chromium().waitFor(colourModesOffered(true))) << text("page-colourmodes");

    // Exported under a name typed without extension: the file takes the settings file's one.
    typeInto("playtone-file-name", "noext");
    dialogs.answerNext(L"C:\\Users\\User\\Documents\\noext");
    chromium().click("#playtone-export");
    EXPECT_TRUE(settles([] { return fileText(L"C:\\Users\\User\\Documents\\noext.txml").find("<Playtone>") != std::string::npos; }));
    EXPECT_TRUE(chromium().waitFor("document.getElementById('playtone-answer').textContent === "
                                   "'The settings were exported to C:\\\\Users\\\\User\\\\Documents\\\\noext.txml.'"))
        << answer();
    const std::vector<sim::FileDialogRecord> shown = dialogs.shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().initialName, L"noext");

    // A file whose colour mode and brightness the monitor does not take: only the contrast is
    // written, and the page names what it left out and why.
    const std::wstring changed = L"C:\\Users\\User\\Documents\\changed.txml";
    ASSERT_TRUE(writeFileText(changed, "<Playtone><PlaytoneMode key=\"220\" value=\"99999\"/>"
                                       "<Brightness key=\"16\" value=\"-5\"/><Contrast key=\"18\" value=\"40\"/></Playtone>"));
    dialogs.answerNext(changed);
    chromium().click("#playtone-import");
    EXPECT_TRUE(settles([] { return sent(0x12, 40); }));
    EXPECT_TRUE(chromium().waitFor("document.getElementById('playtone-answer').textContent.includes('were written to the monitor')"))
        << answer();
    EXPECT_EQ(skipped(), "PlaytoneMode: 99999 is not one of the values 3, 11, 13, 14, 17, 18, 19, 20.|"
                         "Brightness: -5 is outside the range 0 to 100.");
    EXPECT_TRUE(vcpValuesSent("gaming", 0xDC).empty());
    EXPECT_TRUE(vcpValuesSent("gaming", 0x10).empty());

    // A file that is not there: nothing imported, and the page says so.
    dialogs.answerNext(L"C:\\Users\\User\\Documents\\missing.txml");
    chromium().click("#playtone-import");
    EXPECT_TRUE(chromium().waitFor("document.getElementById('playtone-answer').textContent === "
                                   "'Nothing was imported: C:\\\\Users\\\\User\\\\Documents\\\\missing.txml does not exist.'"))
        << answer();
    // Cancelled in their dialogs: said as such, and taken for no failure.
    dialogs.cancelNext();
    chromium().click("#playtone-export");
    EXPECT_TRUE(chromium().waitFor("document.getElementById('playtone-answer').textContent === 'Export cancelled.'"))
        << answer();
    dialogs.cancelNext();
    chromium().click("#playtone-import");
    EXPECT_TRUE(chromium().waitFor("document.getElementById('playtone-answer').textContent === 'Import cancelled.'"))
        << answer();

    // Colour mode 11 (Scenery) chosen with the keyboard and reset: its reset form reaches the monitor.
    ASSERT_TRUE(choose("#playtone-reset-mode", "Scenery"));
    chromium().click("#playtone-reset");
    EXPECT_TRUE(settles([] { return sent(0xDC, 0x10B); })) << vcpValuesSent("gaming", 0xDC).size();
    // Read again: the page hears when all the settings were read.
    chromium().click("#playtone-refresh");
    EXPECT_TRUE(chromium().waitFor("document.getElementById('playtone-answer').textContent === 'The settings were read again.'"))
        << answer();

    // The current monitor changed while the page is shown, from outside it (as the tray menu
    // does on the program's main thread): the page follows, to the other maker's monitor, which
    // keeps its colour modes closed, and back.
    auto* displays = VMK::currentPlugin<VMK::IDisplay>(VMK::kDisplaysPluginId);
    ASSERT_NE(displays, nullptr);
    const DWORD gamingId = displays->getCurrentDisplay();
    const DWORD otherId = displayNamed(*displays, L"27G1G4");
    ASSERT_NE(otherId, 0u);
    ASSERT_NE(otherId, gamingId);
    displays->setCurrentDisplay(otherId);
    EXPECT_TRUE(chromium().waitFor(colourModesOffered(false))) << text("page-colourmodes");
    displays->setCurrentDisplay(gamingId);
    EXPECT_TRUE(chromium().waitFor(colourModesOffered(true))) << text("page-colourmodes");

    // The Display page's own features of the monitor.
    ASSERT_TRUE(showPage("display"));
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('display-brand').hidden")) << text("page-display");
    // Each press says where the item is now, across then down: the menu starts at 100, 100
    // and the counters, which share their place, at 10, 10; steps of 10 and 2.
    const struct {
        const char* target;
        const char* arrow;
        int code;
        int value;
        const char* answer;
    } moves[] = {
        {"On-screen menu", "left", 0x95, 90, "On-screen menu moved left: now at 90, 100."},
        {"On-screen menu", "down", 0x96, 110, "On-screen menu moved down: now at 90, 110."},
        {"FPS counter", "up", 0x98, 8, "FPS counter moved up: now at 10, 8."},
        {"On-screen timer", "right", 0x97, 12, "On-screen timer moved right: now at 12, 8."},
        {"FPS counter", "up", 0x98, 6, "FPS counter moved up: now at 12, 6."},
        {"FPS counter", "up", 0x98, 4, "FPS counter moved up: now at 12, 4."},
        {"FPS counter", "up", 0x98, 2, "FPS counter moved up: now at 12, 2."},
        {"FPS counter", "up", 0x98, 0, "FPS counter moved up: now at 12, 0."},
        {"FPS counter", "up", 0x98, 0, "FPS counter is at the edge already (12, 0)."},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(std::string(move.target) + " " + move.arrow + " to " + std::to_string(move.value));
        ASSERT_TRUE(choose("#display-osd-target", move.target));
        chromium().click(std::string("#display-brand [data-move=") + move.arrow + "]");
        EXPECT_TRUE(settles([&] { return sent(move.code, move.value); }));
        EXPECT_TRUE(chromium().waitFor("document.getElementById('display-brand-answer').textContent === " +
                                       nlohmann::json(move.answer).dump()))
            << text("display-brand-answer");
    }
    EXPECT_EQ(vcpValuesSent("gaming", 0x98), (std::vector<int>{8, 6, 4, 2, 0})) << "nothing sent at the edge";
    // sRGB and Cinema ticked and reset.
    chromium().click("#display-reset-modes input[value='13']");
    chromium().click("#display-reset-modes input[value='3']");
    chromium().click("#display-reset");
    EXPECT_TRUE(settles([] { return sent(0xDC, 0xFF03) && sent(0xDC, 0xFF0D); }));
    EXPECT_TRUE(chromium().waitFor("document.getElementById('display-brand-answer').textContent === 'Reset: 2 colour mode(s).'"));
    // Picture by picture: the second window shows HDMI 1.
    ASSERT_TRUE(choose("#display-pbp-window", "Window 2"));
    ASSERT_TRUE(choose("#display-pbp-input", "HDMI 1"));
    chromium().click("#display-pbp-apply");
    EXPECT_TRUE(settles([] { return sent(0xA5, 2) && sent(0x60, 17); }));

    // The colour-mode hotkey takes only a mode the gaming monitor lists, and says so.
    ASSERT_TRUE(showPage("hotkeys"));
    typeInto("hotkey-value-colormode", "4");
    chromium().click("#hotkey-add-colormode");
    EXPECT_TRUE(chromium().waitFor("document.getElementById('status').textContent === 'Colour mode value to add or "
                                   "remove was not changed: 4 is not one of the values 3, 11, 13, 14, 17, 18, 19, 20.'"))
        << text("status");

    // Every page once, as a person looks through them: each shows its pictures, none errs, none
    // shows what it hides or lets a control reach out of its row.
    for (const char* name : kPages) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(showPage(name));
        // Its entry of the navigation, and no other, is marked as the page shown.
        EXPECT_EQ(chromium().evaluate("Array.from(document.querySelectorAll('#page-list button'))"
                                      ".filter(b => getComputedStyle(b).fontWeight === '600').map(b => b.dataset.page).join(' ')"),
                  name);
        EXPECT_TRUE(chromium().waitFor(picturesLoaded())) << picturesNotLoaded();
        EXPECT_EQ(chromium().evaluate(kHiddenButDisplayed), "");
        EXPECT_EQ(chromium().evaluate(kControlsOutOfTheirRows), "");
    }
    EXPECT_EQ(problems(), "");
}

} // namespace
} // namespace test
