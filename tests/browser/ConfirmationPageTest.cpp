// The small dialogs' pages in headless Chromium, through the loopback bridge, as a person meets
// them: the confirmation of a display-mode change that the program's product asks on its main
// thread (the stand-in hidden window's), answered by a click, by Tab and Enter, not at all, or
// by closing its window; and the splash with the product's texts. A picture of each page.
#include "AnnouncedPages.h"
#include "HeadlessChromium.h"

#include "displays/ProductOnStandInMainThread.h"
#include "support/MachineFiles.h"
#include "support/MachineTest.h"
#include "support/RegistryWriter.h"
#include "support/RequiredTool.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

#include <ProductKey.h>
#include <UiServices.h>

#include <filesystem>
#include <string>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace test {
namespace {

using Mode = ProductOnStandInMainThread::Mode;

// The person needs real seconds to read and answer, so the machine runs slower than real time
// while a question waits for them: 15 s of machine time is a minute of the host's.
constexpr double kPersonSpeed = 0.25;
// At this speed the dialogs' few seconds outlast any wait of the test while the browser opens a page.
constexpr double kBrowserStartSpeed = 0.01;

class ConfirmationPageTest : public MachineTest {
protected:
    ConfirmationPageTest() : MachineTest(1.0) { clearAnnouncedPages(); }
    ~ConfirmationPageTest() override
    {
        chromium_.reset();
        if (!profile_.empty())
            std::filesystem::remove_all(profile_);
    }

    bool startBrowser()
    {
        const std::optional<std::string> binary = HeadlessChromium::find();
        if (!binary)
            return false;
        profile_ = scratchFolder() / ("monovue-chromium-confirm-" + std::to_string(getpid()));
        std::filesystem::create_directories(profile_);
        chromium_ = std::make_unique<HeadlessChromium>(*binary, profile_, [] {});
        return true;
    }
    HeadlessChromium& chromium() { return *chromium_; }

    // Asks for the mode as the display page does and opens the question that follows.
    void askFor(int width, int height)
    {
        clearAnnouncedPages();
        clock().setSpeed(kPersonSpeed);
        desk_.hidden.run([&] { desk_.settings->changeMode(0, width, height, 0); });
        ASSERT_TRUE(waitUntil([] { return !lastAnnouncedPage().empty(); }, 60000));
        // However slowly a loaded host opens the page, the countdown cannot near its end meanwhile;
        // it still ticks, so the page can show the seconds left.
        clock().setSpeed(kBrowserStartSpeed);
        chromium().open(lastAnnouncedPage());
        ASSERT_TRUE(chromium().waitFor("window.monovue && window.monovue.connected() && "
                                       "document.getElementById('countdown').textContent.includes('second')"))
            << chromium().evaluate("document.body.innerText").dump();
        clock().setSpeed(kPersonSpeed);
    }
    // The dialog, the program's last, closed its page's window, and the confirmation's job has
    // returned.
    void expectEnded()
    {
        EXPECT_TRUE(chromium().waitForPageCount(0));
        desk_.hidden.run([] {});
    }
    void savePicture(const std::string& name)
    {
        const std::string png = chromium().screenshot();
        ASSERT_GT(png.size(), 8u);
        EXPECT_EQ(png.substr(1, 3), "PNG");
        std::ofstream(std::string(MONOVUE_BUILD_DIR) + "/" + name, std::ios::binary) << png;
    }
    // Enter goes down on the focused button, which the key's press clicks: the dialog ends and its
    // page's window closes. The key's release is not sent: it would reach a page that may be
    // closing by then, which the browser never answers.
    void pressEnter()
    {
        chromium().command("Input.dispatchKeyEvent", {{"type", "keyDown"}, {"key", "Enter"}, {"code", "Enter"},
                                                      {"windowsVirtualKeyCode", 13}, {"text", "\r"}});
    }

    ProductOnStandInMainThread desk_;
    std::unique_ptr<HeadlessChromium> chromium_;
    std::filesystem::path profile_;
};

#define START_BROWSER()                                                                                         \
    if (!startBrowser())                                                                                       \
        SKIP_FOR_MISSING_TOOL("no Chromium installed: apt-get install chromium, or name one in MONOVUE_CHROMIUM");

const Mode kDellMode{3840, 2160, 60};

TEST_F(ConfirmationPageTest, APersonKeepsRevertsOrLetsTheCountdownEnd)
{
    START_BROWSER();
    ASSERT_NE(desk_.settings, nullptr);
    ASSERT_EQ(desk_.dellMode(), kDellMode);

    // Keep, clicked: the new mode stays.
    askFor(1920, 1080);
    EXPECT_EQ(chromium().evaluate("document.getElementById('mode').textContent"), "1920 × 1080 at 60 Hz");
    savePicture("confirm-change-page.png");
    chromium().clickElement("ButtonOK");
    expectEnded();
    EXPECT_EQ(desk_.dellMode(), Mode(1920, 1080, 60));

    // Revert, chosen with Tab and Enter: the mode before comes back.
    askFor(2560, 1440);
    EXPECT_EQ(desk_.dellMode(), Mode(2560, 1440, 60));
    EXPECT_EQ(chromium().evaluate("document.activeElement.id"), "ButtonOK");
    chromium().pressKey("Tab", 9);
    EXPECT_EQ(chromium().evaluate("document.activeElement.id"), "ButtonCancel");
    pressEnter();
    expectEnded();
    EXPECT_TRUE(waitUntil([this] { return desk_.dellMode() == Mode(1920, 1080, 60); }));

    // Nothing pressed: when the countdown ends, the mode before comes back. The box is made after
    // this moment, and its countdown is 15 s.
    const ULONGLONG beforeAsking = GetTickCount64();
    askFor(1280, 1024);
    // The countdown started when the box was made, some machine time before the page came (more
    // on a loaded host): what is left of it is the box's own answer, read after this moment.
    const ULONGLONG asked = GetTickCount64();
    const std::string left = chromium().evaluate("window.external.call('this.time_left', '')").get<std::string>();
    ASSERT_FALSE(left.empty());
    const ULONGLONG leftMs = std::stoull(left);
    EXPECT_GT(leftMs, 0u);
    EXPECT_LE(leftMs, 15000u);
    clock().setSpeed(5.0); // the person's part is over
    expectEnded();
    EXPECT_GE(GetTickCount64() - asked, leftMs) << "the box ended before the time it told the page had passed";
    EXPECT_GE(GetTickCount64() - beforeAsking, 15000u);
    EXPECT_TRUE(waitUntil([this] { return desk_.dellMode() == Mode(1920, 1080, 60); }));
}

// The person closes the confirmation's window instead of answering: the box ends as Cancel a
// few seconds later, long before its countdown would, and the mode before comes back.
TEST_F(ConfirmationPageTest, ClosingTheConfirmationsWindowBringsThePreviousModeBackBeforeTheCountdownEnds)
{
    START_BROWSER();
    ASSERT_EQ(desk_.dellMode(), kDellMode);
    clearAnnouncedPages();
    keepProgramsPageGrace();
    clock().setSpeed(kPersonSpeed);
    const ULONGLONG asked = GetTickCount64();
    desk_.hidden.run([&] { desk_.settings->changeMode(0, 1920, 1080, 0); });
    ASSERT_TRUE(waitUntil([] { return !lastAnnouncedPage().empty(); }, 60000));
    // However slowly a loaded host opens the page, the countdown cannot near its end meanwhile.
    clock().setSpeed(kBrowserStartSpeed);
    chromium().open(lastAnnouncedPage());
    ASSERT_TRUE(chromium().waitFor("window.monovue && window.monovue.connected()"));
    clock().setSpeed(kPersonSpeed);
    EXPECT_EQ(desk_.dellMode(), Mode(1920, 1080, 60));

    chromium().command("Page.close");
    ASSERT_TRUE(waitUntil([this] { return desk_.dellMode() == kDellMode; }, 60000));
    EXPECT_LT(GetTickCount64() - asked, 15000u) << "the countdown's end brought it back, not the closed window";
    desk_.hidden.run([] {});
}

TEST_F(ConfirmationPageTest, TheSplashShowsTheProductsTexts)
{
    START_BROWSER();
    writeRegistryText(HKEY_LOCAL_MACHINE, VMK::kProductKey, L"BUILD_INFO", L"B20261213");
    writeRegistryText(HKEY_LOCAL_MACHINE, VMK::kProductKey, L"SourceDataFolder", L"C:\\ProgramData\\Vellmark");
    CreateDirectoryW(L"C:\\ProgramData\\Vellmark", nullptr);
    ASSERT_TRUE(writeFileBytes(L"C:\\ProgramData\\Vellmark\\tw.dat", {'Q', 'X', 'M', '2', '7', 0}));
    // The splash ends itself a few seconds after it is made: the machine almost stands still until
    // a slow host's browser has shown it, and speeds up once its texts are checked.
    clock().setSpeed(kBrowserStartSpeed);
    std::thread about([this] { desk_.hidden.run([] { VMK::ShowAboutDialog(nullptr); }); });
    ASSERT_TRUE(waitUntil([] { return !lastAnnouncedPage().empty(); }, 60000));
    chromium().open(lastAnnouncedPage());
    EXPECT_TRUE(chromium().waitFor("document.getElementById('prod_name').textContent === 'TAVO Monovue' && "
                                   "document.getElementById('prod_version').textContent === '1.0.0.1' && "
                                   "document.getElementById('prod_build').textContent === 'B20261213' && "
                                   "document.getElementById('prod_type').textContent === ' (Panel ID: QXM27)'"))
        << chromium().evaluate("document.body.innerText").dump();
    savePicture("splash-page.png");
    clock().setSpeed(5.0);
    about.join();
    EXPECT_TRUE(chromium().waitForPageCount(0)) << "no page is left saying that its dialog has closed";
}

} // namespace
} // namespace test
