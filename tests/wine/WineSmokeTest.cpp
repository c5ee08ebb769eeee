// The Windows build on a real Win32 (Wine): the program starts, shows its tray icon, writes its
// log, hands a second start over to the first, and ends on its Exit command (or WM_CLOSE) with
// exit code 0, its icon gone and its stored window handle cleared; a second start opens the
// main dialog's page, which answers page script only with the key it handed the browser and
// whose own script runs in Chromium against the program, also from the folder a person copies,
// which gives its memory back once the dialog has closed; the tray's About opens the splash's
// page; the probe lists Wine's display.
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
// recorder), as an application window; the page server answers nothing without the address's
// key, and with it a page's call of the DDC view model reaches the program: Wine's display has
// no DDC/CI.
TEST_F(WineSmokeTest, ASecondStartOpensThePageWhoseServerAnswersOnlyWithItsKey)
{
    std::string arguments;
    ASSERT_NO_FATAL_FAILURE(openPage([this] { startAgain(); }, arguments));
    const std::string app = "--app=http://127.0.0.1:";
    ASSERT_EQ(arguments.rfind(app, 0), 0u) << arguments;
    const size_t pathStart = arguments.find('/', app.size());
    ASSERT_NE(pathStart, std::string::npos) << arguments;
    const int port = std::stoi(arguments.substr(app.size(), pathStart - app.size()));
    const std::string entry = arguments.substr(pathStart);
    // "/dialog/<number>/.bridge/enter/<key>/html/index.html": the dialog's own addresses.
    const size_t keyStart = entry.find("/.bridge/enter/");
    ASSERT_NE(keyStart, std::string::npos) << entry;
    const std::string dialog = entry.substr(0, keyStart);
    ASSERT_EQ(dialog.rfind("/dialog/", 0), 0u) << entry;
    EXPECT_EQ(log().find(entry), std::string::npos) << "the key is in the log";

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

    const test::HttpAnswer answer = exchange(test::httpRequest(
        "POST", dialog + "/.bridge/call", {{"Host", host}, {"Cookie", cookie}, {"Origin", "http://" + host}, {"X-Monovue-Session", sessionId}},
        call));
    ASSERT_EQ(answer.status, 200) << answer.body;
    std::string unescaped;
    for (char c : answer.body) {
        if (c != '\\')
            unescaped += c;
    }
    EXPECT_NE(unescaped.find("\"name\":\"ddc.vcp16\""), std::string::npos) << answer.body;
    EXPECT_NE(unescaped.find("\"supported\":0"), std::string::npos) << answer.body;
}

// The program as a person copies it (the build's Monovue.zip unpacked into a folder whose name
// holds a blank, with nothing naming it in the registry) serves its page shell, whose own script
// runs in Chromium on this side against the program under Wine; the DDC view model finds no
// DDC/CI on Wine's display. Once the dialog has closed, the program holds about what it held
// idle: a query for the page's texts once left Wine's OpenGL renderer running in it (started by
// WMI through DXGI: 90 MB and 18 threads more, until the program ended).
TEST_F(WineSmokeTest, TheCopiedFolderServesThePageWhoseScriptRunsInChromiumAndGivesItsMemoryBack)
{
    const std::optional<std::string> chromiumBinary = test::HeadlessChromium::find();
    if (!chromiumBinary)
        SKIP_FOR_MISSING_TOOL("no Chromium installed: apt-get install chromium, or name one in MONOVUE_CHROMIUM");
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
    startAgain(program);
    ASSERT_TRUE(eventually([&] { return !session().browserArguments().empty(); })) << log();
    const std::string arguments = session().browserArguments();
    ASSERT_EQ(arguments.rfind("--app=", 0), 0u) << arguments;

    const std::filesystem::path profile = session().folder() + "/chromium";
    std::filesystem::create_directories(profile);
    // Nothing to serve while it waits: the dialog runs in the program under Wine.
    test::HeadlessChromium chromium(*chromiumBinary, profile, [] {});
    chromium.open(arguments.substr(std::string("--app=").size()));
    ASSERT_TRUE(chromium.waitFor("window.monovue !== undefined && window.monovue.connected() && "
                                 "window.monovueShell.current() !== null",
                                 kSeconds))
        << chromium.evaluate("document.body.innerText").dump() << log();
    const std::string answer = chromium.evaluate("String(window.external.getData('ddc.vcp16'))").get<std::string>();
    EXPECT_NE(answer.find("\"supported\":0"), std::string::npos) << answer;

    ASSERT_EQ(session().run(kPeer, {"post", kDialogClass, std::to_string(kWmClose), "0"}, kSeconds), 0);
    ASSERT_TRUE(eventually([&] { return session().run(kPeer, {"find", kDialogClass}, kSeconds) == 2; }));
    const Footprint closed = settledFootprint(first);
    // Seen: 52.1 MB and 14 threads idle, 59.8 MB and 15 threads after the dialog (146 MB and 32
    // threads while the renderer stayed).
    EXPECT_LT(closed.residentKb, idle.residentKb + 24 * 1024) << "idle " << idle.residentKb << " kB";
    EXPECT_LE(closed.threads, idle.threads + 3) << "idle " << idle.threads;
}

// The tray's About shows the splash: its own page, opened as an application window.
TEST_F(WineSmokeTest, TheTraysAboutOpensTheSplashPage)
{
    std::string arguments;
    ASSERT_NO_FATAL_FAILURE(openPage(
        [this] {
            EXPECT_EQ(session().run(kPeer, {"post", kWindowClass, std::to_string(kWmCommand), std::to_string(kAboutCommand)},
                                    kSeconds),
                      0);
        },
        arguments));
    EXPECT_EQ(arguments.rfind("--app=http://127.0.0.1:", 0), 0u) << arguments;
    const std::string page = "/html/index_splash.html";
    ASSERT_GE(arguments.size(), page.size());
    EXPECT_EQ(arguments.substr(arguments.size() - page.size()), page) << arguments;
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
