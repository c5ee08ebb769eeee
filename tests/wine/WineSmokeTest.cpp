// The Windows build on a real Win32 (Wine): the program starts, shows its tray icon, writes its
// log, hands a second start over to the first, and ends on its Exit command (or WM_CLOSE) with
// exit code 0, its icon gone and its stored window handle cleared; a second start opens the
// main dialog's page, which answers page script only with the key it handed the browser in a
// file; in a scripted session of the folder a person copies, one browser page serves the main
// dialog, the splash and a confirmation, and the program gives its memory back once the dialog
// has closed; the probe lists Wine's display.
#include "WineSession.h"
#include "browser/HeadlessChromium.h"
#include "browser/LoopbackClient.h"
#include "support/RequiredTool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

namespace {

constexpr const char* kProgram = "app/Monovue.exe";
constexpr const char* kPeer = "tests/helpers/desktop_peer.exe";
constexpr const char* kWindowClass = "TAVOMonovueClass";
constexpr const char* kDialogClass = "MonovueHtmlDialog";
constexpr const char* kProductKey = "Software\\Vellmark\\TAVO Monovue";
constexpr const char* kTip = "TAVO Monovue";
constexpr int kWmClose = 0x0010;
constexpr int kWmCommand = 0x0111;
constexpr int kExitCommand = 3247;
constexpr int kAboutCommand = 3250;
// For anything Wine does: a bound on a hang. Three whole-suite runs sharing two cores made the
// program's start under Wine take over a minute before its window was there.
constexpr int kSeconds = 180;

class WineSmokeTest : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string reason = wine::WineSession::unavailableReason();
        if (!reason.empty())
            SKIP_FOR_MISSING_TOOL("Wine smoke test skipped: " + reason);
        session_.emplace();
        ASSERT_EQ(session_->error(), "");
    }

    wine::WineSession& session() { return *session_; }

    // The program's log: UTF-16LE without byte-order mark, here only ASCII.
    std::string log()
    {
        std::ifstream in(session().folder() + "/monovue.log", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string text;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            text += bytes[i + 1] ? '?' : bytes[i];
        return text;
    }

    // Polls `condition` every 200 ms for up to kSeconds.
    template <class Condition>
    bool eventually(Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kSeconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return true;
    }

    // The hidden window's handle as the peer finds it; 0 when there is none.
    unsigned long hiddenWindow()
    {
        std::string output;
        return session().run(kPeer, {"find", kWindowClass}, kSeconds, &output) == 0 ? std::strtoul(output.c_str(), nullptr, 10) : 0;
    }

    bool iconExists(unsigned long window)
    {
        return session().run(kPeer, {"icon", std::to_string(window), "128", kTip}, kSeconds) == 0;
    }

    // Starts the program (the build's, or another copy) as the Startup folder does (no user
    // interface) and waits for its window.
    pid_t startProgram(unsigned long& window, const std::string& file = kProgram)
    {
        const pid_t program = session().start(file, {"startup_folder"}, session().folder() + "/first.out");
        window = 0;
        if (program > 0)
            eventually([&] { return (window = hiddenWindow()) != 0; });
        return program;
    }

    // Starts the program, makes `request` of it and waits until it opens a page in the
    // browser; what it gave the browser.
    void openPage(const std::function<void()>& request, std::string& arguments)
    {
        unsigned long window = 0;
        ASSERT_GT(startProgram(window), 0);
        ASSERT_NE(window, 0u);
        request();
        ASSERT_TRUE(eventually([&] { return !session().browserArguments().empty(); })) << log();
        arguments = session().browserArguments();
    }
    // A second start, which asks the first for its main dialog.
    void startAgain(const std::string& file = kProgram) { EXPECT_EQ(session().run(file, {}, kSeconds), 0); }

    // What a process holds: resident memory and threads (Wine's own among them).
    struct Footprint {
        long residentKb = -1;
        long threads = -1;
    };
    static Footprint footprint(pid_t process)
    {
        Footprint now;
        std::ifstream status("/proc/" + std::to_string(process) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmRSS:", 0) == 0)
                now.residentKb = std::strtol(line.c_str() + 6, nullptr, 10);
            else if (line.rfind("Threads:", 0) == 0)
                now.threads = std::strtol(line.c_str() + 8, nullptr, 10);
        }
        return now;
    }
    // The footprint once it holds still: two looks two seconds apart within a megabyte.
    Footprint settledFootprint(pid_t process)
    {
        Footprint last = footprint(process);
        eventually([&] {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            const Footprint now = footprint(process);
            const bool still = now.threads == last.threads && std::labs(now.residentKb - last.residentKb) < 1024;
            last = now;
            return still;
        });
        return last;
    }

    std::optional<wine::WineSession> session_;
};

TEST_F(WineSmokeTest, StartsShowsItsIconHandsOverToASecondStartAndEndsOnItsExitCommand)
{
    unsigned long window = 0;
    const pid_t first = startProgram(window);
    ASSERT_GT(first, 0);
    ASSERT_NE(window, 0u) << "no window of class " << kWindowClass;
    EXPECT_TRUE(eventually([&] { return session().userDword(kProductKey, "HWND") == window; }));
    EXPECT_TRUE(iconExists(window));
    EXPECT_NE(log().find(" - [InitInstance] command line: startup_folder\n"), std::string::npos) << log();
    EXPECT_EQ(log().find("no application icon"), std::string::npos) << log();

    // A second start finds the first one's window, asks it to show itself and ends.
    EXPECT_EQ(session().run(kProgram, {}, kSeconds), 0);
    EXPECT_TRUE(eventually([&] { return log().find("ShowTintwellGui\n") != std::string::npos; })) << log();

    // The tray menu's Exit.
    ASSERT_EQ(session().run(kPeer, {"post", kWindowClass, std::to_string(kWmCommand), std::to_string(kExitCommand)}, kSeconds), 0);
    const std::optional<int> exitCode = session().wait(first, kSeconds);
    ASSERT_TRUE(exitCode.has_value()) << "the program did not end on its Exit command";
    EXPECT_EQ(*exitCode, 0) << "a normal end";
    EXPECT_EQ(session().userDword(kProductKey, "HWND"), 0u);
    EXPECT_FALSE(iconExists(window));
}

// Closing the hidden window (as a task manager's "close" or a session tool does) ends the
// program instead of leaving a process without its window behind.
TEST_F(WineSmokeTest, ClosingTheHiddenWindowLeavesNoProcessBehind)
{
    unsigned long window = 0;
    const pid_t program = startProgram(window);
    ASSERT_GT(program, 0);
    ASSERT_NE(window, 0u);
    ASSERT_EQ(session().run(kPeer, {"post", kWindowClass, std::to_string(kWmClose), "0"}, kSeconds), 0);
    const std::optional<int> exitCode = session().wait(program, kSeconds);
    ASSERT_TRUE(exitCode.has_value()) << "the program still runs without its window";
    EXPECT_EQ(*exitCode, 0) << "a normal end";
    EXPECT_FALSE(iconExists(window));
}

// The second start opens the main dialog's page in the browser App Paths names (the session's
// recorder), as an application window, through a hand-off file: no command line carries the
// page's key. The page server answers nothing without the key, and with it a page's call of the
// DDC view model reaches the program: Wine's display has no DDC/CI.
TEST_F(WineSmokeTest, ASecondStartOpensThePageWhoseServerAnswersOnlyWithItsKey)
{
    std::string arguments;
    ASSERT_NO_FATAL_FAILURE(openPage([this] { startAgain(); }, arguments));
    // The browser gets a hand-off file, which sends it on to the page's address.
    ASSERT_EQ(arguments.rfind("--app=file:///C:/", 0), 0u) << arguments;
    const std::string address = session().handedAddress();
    const std::string app = "http://127.0.0.1:";
    ASSERT_EQ(address.rfind(app, 0), 0u) << address;
    const size_t pathStart = address.find('/', app.size());
    ASSERT_NE(pathStart, std::string::npos) << address;
    const int port = std::stoi(address.substr(app.size(), pathStart - app.size()));
    const std::string entry = address.substr(pathStart);
    // "/dialog/<number>/.bridge/enter/<key>/html/index.html": the dialog's own addresses.
    const size_t keyStart = entry.find("/.bridge/enter/");
    ASSERT_NE(keyStart, std::string::npos) << entry;
    const std::string dialog = entry.substr(0, keyStart);
    ASSERT_EQ(dialog.rfind("/dialog/", 0), 0u) << entry;
    EXPECT_EQ(log().find(entry), std::string::npos) << "the key is in the log";
    const std::string key = entry.substr(keyStart + 15, 64);
    EXPECT_EQ(arguments.find(key), std::string::npos);
    EXPECT_FALSE(wine::WineSession::anyCommandLineHolds(key)) << "a process carries the key on its command line";

    const std::string host = "127.0.0.1:" + std::to_string(port);
    const auto exchange = [port](const std::string& request) {
        test::LoopbackClient client(port);
        client.send(request);
        return client.read(kSeconds).value_or(test::HttpAnswer{});
    };
    const std::string call = R"({"method":"getData","arguments":["ddc.vcp16"]})";
    EXPECT_EQ(exchange(test::httpRequest("GET", dialog + "/html/index.html", {{"Host", host}})).status, 403) << "no key";
    EXPECT_EQ(exchange(test::httpRequest("POST", dialog + "/.bridge/call", {{"Host", host}, {"Origin", "http://" + host}}, call)).status,
              403)
        << "a call without the key";

    const test::HttpAnswer entered = exchange(test::httpRequest("GET", entry, {{"Host", host}}));
    ASSERT_EQ(entered.status, 200);
    const std::string cookie = entered.header("set-cookie").substr(0, entered.header("set-cookie").find(';'));
    EXPECT_EQ(exchange(test::httpRequest("GET", entry, {{"Host", host}})).status, 403) << "the key serves once";
    const test::HttpAnswer page = exchange(test::httpRequest("GET", dialog + "/html/index.html", {{"Host", host}, {"Cookie", cookie}}));
    EXPECT_EQ(page.status, 200) << "the page installed beside the program";

    // The page's event stream hands out the session page script calls in.
    const std::string script =
        exchange(test::httpRequest("GET", dialog + "/.bridge/external.js", {{"Host", host}, {"Cookie", cookie}})).body;
    const size_t number = script.find("const page = ");
    ASSERT_NE(number, std::string::npos);
    const std::string pageNumber = script.substr(number + 13, script.find(';', number) - number - 13);
    test::LoopbackClient stream(port);
    stream.send(test::httpRequest("GET", dialog + "/.bridge/events?page=" + pageNumber, {{"Host", host}, {"Cookie", cookie}}));
    const std::optional<test::HttpAnswer> events = stream.read(kSeconds);
    ASSERT_TRUE(events && events->status == 200);
    std::string hello = events->body;
    if (hello.find("\n\n") == std::string::npos)
        hello += stream.readUntil("\n\n", kSeconds);
    const size_t sessionStart = hello.find("\"session\":\"");
    ASSERT_NE(sessionStart, std::string::npos) << hello;
    const std::string sessionId = hello.substr(sessionStart + 11, hello.find('"', sessionStart + 11) - sessionStart - 11);

    // The DDC/CI view model answers once the monitors are enumerated; Wine's monitor has no
    // DDC/CI, so its brightness is the one the program keeps through the gamma ramp.
    test::HttpAnswer answer;
    std::string unescaped;
    EXPECT_TRUE(eventually([&] {
        answer = exchange(test::httpRequest(
            "POST", dialog + "/.bridge/call",
            {{"Host", host}, {"Cookie", cookie}, {"Origin", "http://" + host}, {"X-Monovue-Session", sessionId}}, call));
        unescaped.clear();
        for (char c : answer.body) {
            if (c != '\\')
                unescaped += c;
        }
        return answer.status == 200 && unescaped.find("\"name\":\"ddc.vcp16\"") != std::string::npos;
    })) << answer.status << " " << answer.body;
    EXPECT_NE(unescaped.find("\"supported\":1"), std::string::npos) << answer.body;
}

// A session as a person has it, from the folder a person copies (the build's Monovue.zip unpacked
// into a folder whose name holds a blank, with nothing naming it in the registry), with the
// browser on this side (Chromium opens what the program hands the recorder): the tray's About
// alone hands the browser the splash's page; a second start hands it the main dialog's, opened
// only after the program's message that no page came, which the page then takes away; its own
// script runs against the program under Wine and reaches the DDC view model (no DDC/CI on Wine's
// display); the splash and the confirmation of a new display mode then show over that page and go
// when they end, a further start brings the same page forward, and the header's close ends it
// all: the browser held one page of the program's, no native dialog window showed beside it, no
// command line carried a key, and the program holds about what it held idle (a query for the
// page's texts once left Wine's OpenGL renderer running in it, started by WMI through DXGI: 90 MB
// and 18 threads more, until the program ended).
TEST_F(WineSmokeTest, TheCopiedFolderServesOneBrowserPageForTheMainDialogTheSplashAndAConfirmation)
{
    const std::optional<std::string> chromiumBinary = test::HeadlessChromium::find();
    if (!chromiumBinary)
        SKIP_FOR_MISSING_TOOL("no Chromium installed: apt-get install chromium, or name one in MONOVUE_CHROMIUM");
    // Display modes change in a Wine desktop of the session's own; Xvfb's screen has one mode.
    ASSERT_TRUE(session().useVirtualDesktop("1920x1080"));
    const std::string programs = session().folder() + "/My Programs";
    std::filesystem::create_directories(programs);
    const std::string zip = wine::WineSession::buildFolder() + "/Monovue.zip";
    ASSERT_EQ(std::system(("cd '" + programs + "' && '" MONOVUE_CMAKE "' -E tar xf '" + zip + "'").c_str()), 0)
        << "tools/build-windows.sh makes " << zip;
    const std::string program = programs + "/Monovue/Monovue.exe";

    unsigned long window = 0;
    const pid_t first = startProgram(window, program);
    ASSERT_GT(first, 0);
    ASSERT_NE(window, 0u);
    const Footprint idle = settledFootprint(first);
    // The address of the last hand-off, read as soon as it is there (the program removes the
    // file once its key is spent).
    std::string handed;
    std::string handOff;
    const auto handedOver = [&](const std::string& page) {
        return eventually([&] {
            handOff = session().handOffFile();
            handed = session().handedAddress();
            return handed.find("/html/" + page) != std::string::npos;
        });
    };
    const auto keyOf = [](const std::string& address) {
        const size_t key = address.find("/.bridge/enter/");
        return key == std::string::npos ? std::string() : address.substr(key + 15, 64);
    };
    // No window of the program's dialogs shows beside the page: "<windows> <visible>".
    const auto dialogWindowsShown = [this] {
        std::string counts;
        EXPECT_EQ(session().run(kPeer, {"shown", kDialogClass}, kSeconds, &counts), 0);
        return counts.substr(counts.find(' ') + 1, 1) != "0";
    };

    // The tray's About alone: its own window, given a file only (which goes with the splash
    // 4.5 s later, whether or not a page came).
    ASSERT_EQ(session().run(kPeer, {"post", kWindowClass, std::to_string(kWmCommand), std::to_string(kAboutCommand)}, kSeconds), 0);
    ASSERT_TRUE(eventually([this] { return !session().browserArguments().empty(); })) << log();
    const std::string splashArguments = session().browserArguments();
    EXPECT_EQ(splashArguments.rfind("--app=file:///C:/", 0), 0u) << splashArguments;
    EXPECT_EQ(splashArguments.find("/.bridge/"), std::string::npos) << splashArguments;
    EXPECT_EQ(splashArguments.find("127.0.0.1"), std::string::npos) << splashArguments;
    session().forgetBrowserArguments();
    ASSERT_TRUE(eventually([&] { return session().run(kPeer, {"find", kDialogClass}, kSeconds) == 2; })) << "the splash stays";

    // A second start: the main dialog's page, which the browser here opens only once the program
    // has said, 10 s after the hand-off, that no page came; the page that comes then takes that
    // message away, and its script runs against the program.
    const std::filesystem::path profile = session().folder() + "/chromium";
    std::filesystem::create_directories(profile);
    // Nothing to serve while it waits: the dialog runs in the program under Wine.
    test::HeadlessChromium chromium(*chromiumBinary, profile, [] {});
    startAgain(program);
    ASSERT_TRUE(handedOver("index.html")) << session().browserArguments() << log();
    const std::string mainKey = keyOf(handed);
    ASSERT_FALSE(mainKey.empty()) << handed;
    EXPECT_FALSE(wine::WineSession::anyCommandLineHolds(mainKey)) << "a process carries the key on its command line";
    session().forgetBrowserArguments();
    // "<windows> <visible>" of the class of message boxes.
    const auto messageBoxShown = [this] {
        std::string counts;
        return session().run(kPeer, {"shown", "#32770"}, kSeconds, &counts) == 0 && counts.substr(counts.find(' ') + 1, 1) != "0";
    };
    ASSERT_TRUE(eventually(messageBoxShown)) << log();
    EXPECT_NE(log().find("did not open in your web browser within 10 seconds"), std::string::npos) << log();
    chromium.open("file://" + handOff);
    ASSERT_TRUE(chromium.waitFor("window.monovue !== undefined && window.monovue.connected() && "
                                 "window.monovueShell.current() !== null",
                                 kSeconds))
        << chromium.evaluate("document.body.innerText").dump() << log();
    const std::string answer = chromium.evaluate("String(window.external.getData('ddc.vcp16'))").get<std::string>();
    // Wine's monitor has no DDC/CI: its brightness is the one kept through the gamma ramp.
    EXPECT_NE(answer.find("\"supported\":1"), std::string::npos) << answer;
    EXPECT_TRUE(eventually([&] { return !messageBoxShown(); })) << "the message stays although the page came";
    EXPECT_FALSE(dialogWindowsShown());

    // The splash over the page, gone when it ends.
    const std::string overlay = "document.querySelector('iframe.monovue-overlay')";
    ASSERT_EQ(session().run(kPeer, {"post", kWindowClass, std::to_string(kWmCommand), std::to_string(kAboutCommand)}, kSeconds), 0);
    ASSERT_TRUE(chromium.waitFor(overlay + " !== null && new URL(" + overlay + ".src).pathname.endsWith('/index_splash.html')",
                                 kSeconds))
        << log();
    EXPECT_FALSE(dialogWindowsShown());
    EXPECT_TRUE(chromium.waitFor(overlay + " === null", kSeconds));
    EXPECT_EQ(session().browserArguments(), "") << "the splash opened a window of its own";

    // A new display mode asked for on the page: its confirmation over the page, answered there
    // (or, on a host too slow to show it in time, ended by its countdown), gone with its answer.
    const std::string changed =
        chromium
            .evaluate("(() => { const s = JSON.parse(window.external.getData('display.setting')); "
                      "const m = s.values.find(v => v.width !== s.width || v.height !== s.height); "
                      "return m ? String(window.external.call('display.change_setting', m.width + ',' + m.height + ',0')) "
                      ": 'no other mode'; })()")
            .get<std::string>();
    // The change runs on the displays plug-in's thread, so the call answers before it is made.
    ASSERT_NE(changed, "no other mode") << chromium.evaluate("String(window.external.getData('display.setting'))").dump();
    ASSERT_TRUE(chromium.waitFor(overlay + " !== null && new URL(" + overlay + ".src).pathname.endsWith('/dialog_confirm_change.html')",
                                 kSeconds))
        << log();
    EXPECT_FALSE(dialogWindowsShown());
    if (chromium.waitFor(overlay + " === null || (" + overlay + ".contentWindow.monovue !== undefined && " + overlay +
                             ".contentWindow.monovue.connected())",
                         kSeconds))
        chromium.evaluate("(() => { const frame = " + overlay + "; if (frame) frame.contentWindow.external.call('this.ok', ''); })()");
    EXPECT_TRUE(chromium.waitFor(overlay + " === null", kSeconds));
    EXPECT_EQ(session().browserArguments(), "") << "the confirmation opened a window of its own";

    // A further start brings the same page forward: nothing new is handed to the browser.
    startAgain(program);
    EXPECT_TRUE(eventually([this] { return log().find("ShowTintwellGui\n", log().find("ShowTintwellGui\n") + 1) != std::string::npos; }));
    EXPECT_EQ(session().browserArguments(), "") << "a second window was opened";
    EXPECT_EQ(chromium.pageCount(), 1);
    EXPECT_TRUE(chromium.waitFor("window.monovue.connected()"));

    // The header's close ends the dialog and its window.
    chromium.clickElement("close");
    EXPECT_TRUE(chromium.waitForPageCount(0, kSeconds)) << "a page is left";
    EXPECT_FALSE(wine::WineSession::anyCommandLineHolds(mainKey));
    ASSERT_TRUE(eventually([&] { return session().run(kPeer, {"find", kDialogClass}, kSeconds) == 2; }));
    const Footprint closed = settledFootprint(first);
    // Seen: 52.1 MB and 14 threads idle, 59.8 MB and 15 threads after the dialog (146 MB and 32
    // threads while the renderer stayed).
    EXPECT_LT(closed.residentKb, idle.residentKb + 24 * 1024) << "idle " << idle.residentKb << " kB";
    EXPECT_LE(closed.threads, idle.threads + 3) << "idle " << idle.threads;
}

TEST_F(WineSmokeTest, ProbeListsWinesDisplay)
{
    std::string output;
    ASSERT_EQ(session().run("tools/probe/monovue-probe.exe", {}, kSeconds, &output), 0) << output;
    // JSON of "\\.\DISPLAY1", the display Wine's X11 driver gives the X screen.
    const std::string display = "\"device\":\"\\\\\\\\.\\\\DISPLAY1\"";
    EXPECT_NE(output.find("{\"kind\":\"adapter\",\"index\":0," + display), std::string::npos) << output;
    EXPECT_NE(output.find("{\"kind\":\"screen\"," + display), std::string::npos) << output;
    EXPECT_NE(output.find("\"kind\":\"monitor\""), std::string::npos) << output;
}

} // namespace
