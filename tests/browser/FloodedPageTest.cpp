// The page server while another local user floods it: 300 connections that never finish a
// request, reopened as soon as the server closes one, while the interface opens ten times, each
// time in a browser context of its own, as in a fresh browser, whose every connection is new.
// Every opening gets the whole page (the shell's script, each page's script and style), and the
// strangers cost the program no thread of their own.
#include "BrowserFixture.h"
#include "ProcessThreads.h"
#include "support/ProgramProcess.h"

#include <unistd.h>

namespace test {
namespace {

constexpr int kStrangers = 300;
constexpr int kOpenings = 10;

// Everything the page shell loads has come: the shell is connected, every page registered
// (shown in the navigation) and every style sheet applied.
constexpr const char* kWholePage =
    "window.monovue !== undefined && window.monovue.connected() && window.monovueShell !== undefined && "
    "window.monovueShell.current() !== null && "
    "document.querySelectorAll('#page-list button').length === document.querySelectorAll('section[data-page]').length && "
    "Array.from(document.querySelectorAll('link[rel=stylesheet]')).every(l => l.sheet !== null)";

class FloodedPageTest : public BrowserTest {};

TEST_F(FloodedPageTest, ThePageOpensTenTimesWhileAnotherUserHoldsThreeHundredConnections)
{
    SKIP_WITHOUT_CHROMIUM(HeadlessChromium::find())
    startProduct();
    openDialog();
    page().setAckPatience(std::chrono::seconds(20));
    const size_t threadsBefore = threadIds().size();

    // "http://127.0.0.1:<port>/..."
    const std::string address = page().entryAddress();
    const size_t portStart = address.find(':', 5) + 1;
    const std::string port = address.substr(portStart, address.find('/', portStart) - portStart);
    ProgramProcess flood(machine().root(), MONOVUE_STRANGER_FLOOD,
                         std::vector<std::string>{port, std::to_string(kStrangers)});
    ASSERT_TRUE(flood.readUntil("holding " + std::to_string(kStrangers))) << flood.output();
    if (geteuid() == 0)
        EXPECT_NE(flood.output().find("as uid 65534"), std::string::npos) << flood.output();

    std::unique_ptr<HeadlessChromium> chromium = startBrowser();
    for (int opening = 0; opening < kOpenings; ++opening) {
        chromium->openAlone(page().entryAddress());
        EXPECT_TRUE(chromium->waitFor(kWholePage))
            << "opening " << opening << ": " << chromium->evaluate("document.body.innerText").dump();
    }
    chromium.reset();
    // None of the strangers took a thread, and they were refused and came back all along.
    EXPECT_LT(threadIds().size(), threadsBefore + 40) << "the server's trusted places are 32";
    long reopened = 0;
    for (size_t report = 0; reopened < kStrangers && flood.readUntil("reopened ", report);) {
        report = flood.output().find("reopened ", report) + 9;
        ASSERT_TRUE(flood.readUntil("\n", report)) << flood.output();
        reopened = std::stol(flood.output().substr(report));
    }
    EXPECT_GE(reopened, kStrangers) << flood.output();
}

} // namespace
} // namespace test
