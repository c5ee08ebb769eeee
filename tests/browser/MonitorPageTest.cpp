// The page shell's Monitor page and the bridge under it in headless Chromium, against the
// program's product on the default machine.
#include "BrowserFixture.h"

#include <maindialog/InstalledPages.h>
#include "HeadlessChromium.h"
#include "support/RequiredTool.h"

#include <posix/PageAnnouncement.h>

#include <support/TestEdids.h>

#include <sim/Desktop.h>
#include <sim/Machine.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <shellscalingapi.h>
#include <unistd.h>

namespace test {
namespace {

class MonitorPageTest : public BrowserTest {
protected:
    explicit MonitorPageTest(std::string description = {}) : BrowserTest(std::move(description)) {}

};

#define START_BROWSER(browser)                                                                                   \
    std::unique_ptr<HeadlessChromium> browser = startBrowser();                                                \
    SKIP_WITHOUT_CHROMIUM(browser)

TEST_F(MonitorPageTest, TheBrightnessSliderSetsTheMonitorAndShowsItsAnswer)
{
    START_BROWSER(chromium);
    // The program as it ships: the brand's DDC/CI plug-in, whose enumeration leaves the colour
    // preset unread until the page asks for it.
    startProduct();
    openDialog();
    // As the program hands it over: a file of the user's that sends the browser on to the page.
    const std::optional<std::string> opening = browser::writeOpeningFile(page().entryAddress());
    ASSERT_TRUE(opening);
    chromium->open("file://" + *opening);

    // The page pulls its state once connected: the DELL's name and its brightness of 75.
    ASSERT_TRUE(chromium->waitFor("!document.getElementById('brightness').disabled && "
                                  "document.getElementById('brightness-value').textContent === '75'"))
        << chromium->evaluate("document.body.innerText").dump();
    EXPECT_TRUE(page().hasDocument());
    EXPECT_EQ(chromium->evaluate("document.getElementById('monitor-name').textContent"), "Dell DELL S2817Q");
    EXPECT_EQ(chromium->evaluate("document.getElementById('contrast-value').textContent"), "75");
    EXPECT_EQ(chromium->evaluate("document.getElementById('colour-mode').value"), "5");
    EXPECT_EQ(chromium->evaluate("document.getElementById('colour-mode-value').textContent"), "6500 K");

    // The slider moved with the keyboard, as a user without a mouse moves it.
    chromium->evaluate("document.getElementById('brightness').focus()");
    chromium->pressKey("ArrowRight", 0x27);
    chromium->pressKey("ArrowRight", 0x27);
    ASSERT_TRUE(waitUntil([&] {
        pump();
        return dellVcp(0x10) == 77;
    })) << dellVcp(0x10);
    // What the monitor answered when it was read back.
    EXPECT_TRUE(chromium->waitFor("document.getElementById('brightness-answer').textContent === '77'"))
        << chromium->evaluate("document.getElementById('brightness-answer').textContent").dump();

    const std::string png = chromium->screenshot();
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    std::ofstream(buildFolder() + "/monitor-page.png", std::ios::binary) << png;
}

TEST_F(MonitorPageTest, TheColourModeChoiceReachesTheMonitor)
{
    START_BROWSER(chromium);
    startProduct();
    openDialog();
    chromium->open(page().entryAddress());
    ASSERT_TRUE(chromium->waitFor("document.getElementById('colour-mode').options.length === 4"));
    EXPECT_EQ(chromium->evaluate("Array.from(document.getElementById('colour-mode').options, o => o.textContent)"),
              nlohmann::json({"6500 K", "9300 K", "User 1", "User 2"}));

    chromium->evaluate("const s = document.getElementById('colour-mode'); s.value = '8'; "
                       "s.dispatchEvent(new Event('change'))");
    ASSERT_TRUE(waitUntil([&] {
        pump();
        return dellVcp(0x14) == 8;
    })) << dellVcp(0x14);
    EXPECT_TRUE(chromium->waitFor("document.getElementById('colour-mode-answer').textContent === '9300 K'"));
}

TEST_F(MonitorPageTest, PageCallsArriveInOrderAndMissingFunctionsAreReported)
{
    START_BROWSER(chromium);
    startProduct();
    openDialog();
    chromium->open(page().entryAddress());
    ASSERT_TRUE(chromium->waitFor("window.monovue.connected() && "
                                  "document.getElementById('brightness-value').textContent === '75'"));
    // Pumped by the test, the dialog must see the connection.
    ASSERT_TRUE(waitUntil([&] {
        pump();
        return page().hasDocument();
    }));
    chromium->evaluate("window.seen = []; window.note = (text) => window.seen.push(text);");
    // What each call found in the page is read back, however slowly a busy machine answers.
    page().setAckPatience(std::chrono::seconds(20));

    EXPECT_TRUE(dialog().runJs(L"note", {L"a"}));
    EXPECT_TRUE(dialog().runJs(L"note", {L"b \"quoted\" <b>"}));
    const VMK::PageCallResult missing = page().callFunction(L"no_such_function", {});
    EXPECT_EQ(missing.outcome, VMK::PageCallResult::Outcome::noFunction);
    const VMK::PageCallResult third = page().callFunction(L"note", {L"c"});
    EXPECT_EQ(third.outcome, VMK::PageCallResult::Outcome::invoked);
    EXPECT_EQ(chromium->evaluate("window.seen"), nlohmann::json({"a", "b \"quoted\" <b>", "c"}));

    // A page function that calls the program back while the program waits for it.
    chromium->evaluate("window.askBack = () => window.note(window.external.getData('ddc.vcp16'));");
    EXPECT_EQ(page().callFunction(L"askBack", {}).outcome, VMK::PageCallResult::Outcome::invoked);
    const nlohmann::json reply = nlohmann::json::parse(chromium->evaluate("window.seen[3]").get<std::string>());
    EXPECT_EQ(reply["name"], "ddc.vcp16");
    EXPECT_EQ(reply["value"], 75);
}

TEST_F(MonitorPageTest, TheDellsNewScalingZoomsThePageAndTellsIt)
{
    START_BROWSER(chromium);
    // The program declares itself per-monitor aware at its start.
    ASSERT_EQ(SetProcessDpiAwareness(PROCESS_PER_MONITOR_DPI_AWARE), S_OK);
    startProduct();
    openDialog();
    chromium->open(page().entryAddress());
    ASSERT_TRUE(chromium->waitFor("window.monovue.connected()"));
    ASSERT_TRUE(waitUntil([&] {
        pump();
        return page().hasDocument();
    }));
    page().setAckPatience(std::chrono::seconds(20));
    chromium->evaluate("window.dpiSeen = []; window.dpi_changed = (percent) => window.dpiSeen.push(percent);");

    machine().component<sim::Desktop>().changeMonitorDpi(L"dell-s2817q", 144);
    EXPECT_EQ(chromium->evaluate("document.documentElement.style.zoom"), "120%");
    EXPECT_EQ(chromium->evaluate("window.dpiSeen"), nlohmann::json({"150"}));
}

// A main dialog whose external object calls a page function back from inside page script's call.
class CallingBackDialog : public VMK::CTintwellDlg {
public:
    using CTintwellDlg::CTintwellDlg;

protected:
    BOOL onInitDialog() override
    {
        CTintwellDlg::onInitDialog();
        externalMethods().add(L"callBack", {VMK::ExternalType::BSTR}, VMK::ExternalType::BSTR,
                              [this](const std::vector<VMK::ExternalValue>& arguments) {
                                  const bool sent = runJs(L"note", {arguments[0].asText()});
                                  return VMK::ExternalValue::text(sent ? L"sent" : L"not sent");
                              });
        return TRUE;
    }
};

TEST_F(MonitorPageTest, APageCallFromInsidePageScriptsCallRunsAfterItAndKeepsTheSession)
{
    START_BROWSER(chromium);
    startProduct();
    openDialog(mainDialog<CallingBackDialog>());
    chromium->open(page().entryAddress());
    ASSERT_TRUE(chromium->waitFor("window.monovue.connected()"));
    ASSERT_TRUE(waitUntil([&] {
        pump();
        return page().hasDocument();
    }));

    // The page cannot run the inner call while it waits for the outer one: it comes after.
    EXPECT_EQ(chromium->evaluate("window.seen = []; window.note = (text) => window.seen.push(text); "
                                 "const answer = window.external.callBack('inner'); window.seen.push('after'); answer"),
              "sent");
    EXPECT_TRUE(chromium->waitFor("window.seen.join() === 'after,inner'", 10))
        << chromium->evaluate("window.seen").dump();
    EXPECT_TRUE(page().hasDocument());
    EXPECT_EQ(page().callFunction(L"note", {L"next"}).outcome, VMK::PageCallResult::Outcome::invoked);
    EXPECT_EQ(chromium->evaluate("window.seen.join()"), "after,inner,next");
}

TEST_F(MonitorPageTest, ABusyPageKeepsItsSessionAndCatchesUpWithTheNewestValues)
{
    START_BROWSER(chromium);
    startProduct();
    openDialog();
    chromium->open(page().entryAddress());
    ASSERT_TRUE(chromium->waitFor("window.monovue.connected()"));
    ASSERT_TRUE(waitUntil([&] {
        pump();
        return page().hasDocument();
    }));
    // The page notes every notice and every reconnection, then is busy for ten seconds; the
    // program's calls begin well inside them.
    chromium->evaluate("window.got = []; window.connections = 0;"
                       "window.addEventListener('monovue-connected', () => ++window.connections);"
                       "window.update_Data = (text) => window.got.push(JSON.parse(text));"
                       "setTimeout(() => { const end = Date.now() + 10000; while (Date.now() < end) {}"
                       "                   window.busyEnd = Date.now(); }, 50)");
    usleep(2000000);

    for (int i = 1; i <= 30; ++i) {
        EXPECT_TRUE(dialog().runJs(L"update_Data", {L"{\"name\":\"test.a\",\"value\":" + std::to_wstring(i) + L"}"}));
        EXPECT_TRUE(dialog().runJs(L"update_Data", {L"{\"name\":\"test.b\",\"value\":" + std::to_wstring(100 + i) + L"}"}));
    }
    const auto callsDone = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_TRUE(page().hasDocument());

    ASSERT_TRUE(chromium->waitFor("window.busyEnd !== undefined && "
                                  "window.got.some(n => n.name === 'test.a' && n.value === 30) && "
                                  "window.got.some(n => n.name === 'test.b' && n.value === 130)", 60))
        << chromium->evaluate("JSON.stringify(window.got)").dump();
    // The program did not wait for the busy page.
    EXPECT_LT(callsDone, chromium->evaluate("window.busyEnd").get<long long>());
    // The page kept its session and got the newest value of each name, not every value.
    EXPECT_EQ(chromium->evaluate("window.connections"), 0);
    EXPECT_EQ(chromium->evaluate("window.got.filter(n => n.name === 'test.a').pop().value"), 30);
    EXPECT_EQ(chromium->evaluate("window.got.filter(n => n.name === 'test.b').pop().value"), 130);
    EXPECT_LE(chromium->evaluate("window.got.length").get<int>(), 12);
    EXPECT_TRUE(page().hasDocument());
    EXPECT_TRUE(dialog().runJs(L"update_Data", {L"{\"name\":\"test.a\",\"value\":31}"}));
    EXPECT_TRUE(chromium->waitFor("window.got.some(n => n.name === 'test.a' && n.value === 31)"));
}

TEST_F(MonitorPageTest, TheNewestTabKeepsTheSessionAndTheOlderOneStops)
{
    START_BROWSER(chromium);
    startProduct();
    openDialog();
    const std::string first = chromium->open(page().entryAddress());
    ASSERT_TRUE(chromium->waitFor("window.monovue.connected()"));
    // The program asked to show itself again, as a second start asks it: a second tab.
    const std::string second = chromium->open(page().entryAddress());
    ASSERT_TRUE(chromium->waitFor("window.monovue.connected()"));
    chromium->evaluate("window.connections = 0;"
                       "window.addEventListener('monovue-connected', () => ++window.connections);"
                       "window.note = (text) => { window.seen = text; };");

    chromium->useTab(first);
    EXPECT_TRUE(chromium->waitFor("document.getElementById('status').textContent.includes('another tab')", 20))
        << chromium->evaluate("document.getElementById('status').textContent").dump();
    EXPECT_EQ(chromium->evaluate("document.getElementById('brightness').disabled"), true);
    // Longer than the browser waits before it connects a broken stream again.
    EXPECT_FALSE(chromium->waitFor("window.monovue.connected()", 6));

    chromium->useTab(second);
    EXPECT_EQ(chromium->evaluate("window.connections"), 0) << "the newest tab was never evicted";
    EXPECT_EQ(chromium->evaluate("window.monovue.connected()"), true);
    ASSERT_TRUE(waitUntil([&] {
        pump();
        return page().hasDocument();
    }));
    page().setAckPatience(std::chrono::seconds(20));
    EXPECT_EQ(page().callFunction(L"note", {L"to the newest"}).outcome, VMK::PageCallResult::Outcome::invoked);
    EXPECT_EQ(chromium->evaluate("window.seen"), "to the newest");
}

// The default machine with the DELL's EDID naming the monitor in markup, as a monitor (or
// whoever wrote its EDID) may.
std::string machineWithMarkupInTheMonitorsName()
{
    std::string description = sim::defaultMachineDescription();
    const size_t start = description.find("<edid>") + std::string("<edid>").size();
    const size_t end = description.find("</edid>", start);
    std::vector<unsigned char> edid;
    std::string hex;
    for (char c : description.substr(start, end - start)) {
        if (std::isxdigit(static_cast<unsigned char>(c)))
            hex += c;
    }
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        edid.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    renameEdid(edid, "<i id=evil>");
    mendEdidChecksum(edid);
    return description.replace(start, end - start, edidHexOf(edid));
}

class HostileDeviceTextTest : public MonitorPageTest {
protected:
    HostileDeviceTextTest() : MonitorPageTest(machineWithMarkupInTheMonitorsName()) {}
};

TEST_F(HostileDeviceTextTest, MarkupInTheMonitorsNameIsShownAsText)
{
    START_BROWSER(chromium);
    startProduct();
    openDialog();
    chromium->open(page().entryAddress());
    ASSERT_TRUE(chromium->waitFor("document.getElementById('monitor-name').textContent.includes('evil')"))
        << chromium->evaluate("document.body.innerText").dump();
    EXPECT_NE(chromium->evaluate("document.getElementById('monitor-name').textContent").get<std::string>().find(
                  "<i id=evil>"),
              std::string::npos);
    EXPECT_EQ(chromium->evaluate("document.getElementById('evil') === null && "
                                 "document.getElementById('monitor-name').children.length === 0"),
              true);
}

} // namespace
} // namespace test
