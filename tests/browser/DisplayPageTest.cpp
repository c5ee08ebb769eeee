// The Display page in headless Chromium, through the loopback bridge, against the program's
// product on the default machine, used as a person uses it: a resolution and refresh rate
// chosen and applied, then kept on the confirmation page that follows (in a second browser,
// while the main dialog's thread runs the question); a rotation chosen; the AOC chosen as the
// current display. A picture of the page.
#include "AnnouncedPages.h"
#include "BrowserFixture.h"
#include "HeadlessChromium.h"
#include "LoopbackClient.h"
#include "support/MonitorSource.h"
#include "support/ScratchFolder.h"

#include <IDisplay.h>
#include <presenter/CurrentProduct.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace test {
namespace {

// The person needs real seconds to read and answer the confirmation, so the machine runs slower
// than real time while it waits for them: its 15 s are a minute of the host's.
constexpr double kPersonSpeed = 0.25;
constexpr const char* kDell = "dell-s2817q";

// Whether the server of a page address ("http://127.0.0.1:port/...") takes a connection now.
bool serverTakesConnections(const std::string& address)
{
    const size_t colon = address.find(':', address.find("//"));
    return colon != std::string::npos && LoopbackClient(std::atoi(address.c_str() + colon + 1)).connected();
}

class DisplayPageTest : public BrowserTest {
protected:
    ~DisplayPageTest() override
    {
        chromium_.reset();
        if (!answerProfile_.empty())
            std::filesystem::remove_all(answerProfile_);
    }

    bool openMainPage()
    {
        chromium_ = openMainPageInBrowser();
        return chromium_ != nullptr;
    }
    HeadlessChromium& chromium() { return *chromium_; }

    std::string text(const std::string& id)
    {
        return chromium().evaluate("document.getElementById('" + id + "').textContent").get<std::string>();
    }
    // Chooses the option of the select whose text is `option` as a person does with the
    // keyboard: the select focused, then moved with the arrow keys; false when it has none.
    bool choose(const std::string& select, const std::string& option)
    {
        const std::string element = "document.getElementById('" + select + "')";
        const nlohmann::json wanted =
            chromium().evaluate("Array.from(" + element + ".options).findIndex(o => o.textContent === '" + option + "')");
        if (!wanted.is_number() || wanted.get<int>() < 0)
            return false;
        chromium().evaluate(element + ".focus()");
        for (int step = 0; step < 100; ++step) {
            const int at = chromium().evaluate(element + ".selectedIndex").get<int>();
            if (at == wanted.get<int>())
                return true;
            chromium().pressKey(at < wanted.get<int>() ? "ArrowDown" : "ArrowUp", at < wanted.get<int>() ? VK_DOWN : VK_UP);
        }
        return false;
    }
    void openDisplayPage()
    {
        chromium().click("#page-list button[data-page=display]");
        ASSERT_TRUE(chromium().waitFor("!document.getElementById('page-display').hidden"));
    }
    // A person's click with the mouse.
    void click(const std::string& id) { chromium().click("#" + id); }

    // Keeps the new mode on the confirmation page once it is announced, in a browser of its own;
    // empty once its dialog closed the page's window, else what went wrong.
    std::string keepOnConfirmationPage()
    {
        const std::optional<std::string> binary = HeadlessChromium::find();
        if (!binary)
            return "no Chromium";
        if (!waitUntil([] { return !lastAnnouncedPage().empty(); }, 60000))
            return "no confirmation page was announced";
        answerProfile_ = scratchFolder() / ("monovue-chromium-answer-" + std::to_string(getpid()));
        std::filesystem::create_directories(answerProfile_);
        HeadlessChromium answer(*binary, answerProfile_, [] {});
        // The dialog's server listens before the page is announced and until the dialog ends: a
        // refused load is not mended by loading again.
        answer.open(lastAnnouncedPage());
        const bool shown = answer.waitFor("window.monovue && window.monovue.connected() && "
                                          "document.getElementById('countdown').textContent.includes('second')");
        if (!shown)
            return "the confirmation page did not count down: " + answer.evaluate("document.body.innerText").dump() +
                   (serverTakesConnections(lastAnnouncedPage()) ? " (its server takes connections)"
                                                                : " (its server takes no connections)");
        answer.clickElement("ButtonOK");
        if (!answer.waitForPageCount(0))
            return "the confirmation did not close its window: " + answer.evaluate("document.body.innerText").dump();
        return "";
    }

    std::unique_ptr<HeadlessChromium> chromium_;
    std::filesystem::path answerProfile_;
};

TEST_F(DisplayPageTest, AModeAppliedAndKeptARotationAndTheAocChosenAsCurrentDisplay)
{
    SKIP_WITHOUT_CHROMIUM(openMainPage());
    ASSERT_TRUE(chromium().waitFor("window.monovue.connected() && window.monovueShell.current() !== null"));
    openDisplayPage();
    ASSERT_TRUE(chromium().waitFor("document.getElementById('display-pnp').textContent === 'DEL40EE'"))
        << chromium().evaluate("document.getElementById('page-display').innerText").dump();
    EXPECT_EQ(text("display-current-res"), "3840 × 2160");
    EXPECT_EQ(text("display-is-native"), "yes");

    // 1920 x 1080 at 50 Hz chosen and applied; the person keeps it on the question that follows.
    ASSERT_TRUE(choose("display-resolution", "1920 × 1080"))
        << chromium().evaluate("Array.from(document.getElementById('display-resolution').options, o => o.textContent)").dump();
    ASSERT_TRUE(choose("display-rate", "50 Hz"))
        << chromium().evaluate("Array.from(document.getElementById('display-rate').options, o => o.textContent)").dump();
    clearAnnouncedPages();
    clock().setSpeed(kPersonSpeed);
    std::string failure;
    std::atomic<bool> answered = false;
    // The person waits for the question before the click: the click's own wait for the browser
    // pumps this thread, the main dialog's, which may run the question's whole modal loop
    // before the click returns.
    std::thread person([&] {
        failure = keepOnConfirmationPage();
        answered = true;
    });
    click("display-apply");
    // The question runs on this thread while the person answers.
    EXPECT_TRUE(waitUntil([&] {
        pump();
        return answered.load();
    }, 120000));
    person.join();
    clock().setSpeed(kFast);
    EXPECT_EQ(failure, "");
    pump();
    const sim::SourceSettings dell = sourceSettingsOf(machine(), kDell);
    EXPECT_EQ(dell.mode.width, 1920u);
    EXPECT_EQ(dell.mode.height, 1080u);
    EXPECT_EQ(dell.mode.refreshHz, 50u);
    // Without the program's hidden window nothing here hears that the displays changed: the
    // person opens the page again.
    openDisplayPage();
    EXPECT_TRUE(chromium().waitFor("document.getElementById('display-current-res').textContent === '1920 × 1080'"))
        << text("display-current-res");
    EXPECT_EQ(text("display-is-native"), "no");

    // A quarter turn chosen for the DELL.
    ASSERT_TRUE(choose("display-rotation", "90°"));
    click("display-rotate");
    EXPECT_TRUE(waitUntil([&] {
        pump();
        return sourceSettingsOf(machine(), kDell).orientation == sim::Orientation::Portrait;
    }));

    // The AOC chosen as the current display: the facts are its own.
    auto* displays = VMK::currentPlugin<VMK::IDisplay>(VMK::kDisplaysPluginId);
    ASSERT_NE(displays, nullptr);
    const std::string aocName = chromium().evaluate(
        "Array.from(document.getElementById('display-current').options, o => o.textContent)"
        ".find(n => n.includes('2270'))").get<std::string>();
    ASSERT_TRUE(choose("display-current", aocName));
    EXPECT_TRUE(chromium().waitFor("document.getElementById('display-pnp').textContent.startsWith('AOC')"))
        << text("display-pnp");
    VMK::DisplayInfo current;
    ASSERT_TRUE(displays->getDisplayInfo(0, current));
    EXPECT_EQ(current.modelId.substr(0, 3), L"AOC");

    const std::string png = chromium().screenshot();
    ASSERT_GT(png.size(), 8u);
    std::ofstream(buildFolder() + "/main-page-display.png", std::ios::binary) << png;
}

} // namespace
} // namespace test
