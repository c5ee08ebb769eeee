// The program's one browser window, as a person meets it in headless Chromium: the splash in a
// window of its own, which the main dialog asked for meanwhile takes over; the splash and a
// display-mode confirmation shown over the main dialog's page and gone when they end; a further
// request for the interface bringing that window forward; the page header's minimise and close
// acting on it; and no native dialog window ever shown beside it. The browser's window, which the
// simulated desktop cannot hold, is a simulated program's window whose title follows the page's,
// as a browser's does.
#include "AnnouncedPages.h"
#include "HeadlessChromium.h"

#include "displays/ProductOnStandInMainThread.h"
#include "support/MachineTest.h"
#include "support/RequiredTool.h"
#include "support/ScratchFolder.h"

#include <UiServices.h>

#include <sim/Desktop.h>
#include <sim/MessageBoxes.h>
#include <sim/Text.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <list>
#include <set>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace test {
namespace {

using Mode = ProductOnStandInMainThread::Mode;

// The person's pace: 15 s of machine time is a minute of the host's.
constexpr double kPersonSpeed = 0.25;
// While the browser loads a page the machine almost stands still, so that no dialog's few
// seconds run out on a slow host.
constexpr double kBrowserSpeed = 0.01;
// Once the person's part is over, the dialogs' own seconds pass quickly.
constexpr double kDoneSpeed = 5.0;

// The program's dialog windows that were shown, whichever thread showed them.
std::set<HWND> g_dialogWindowsShown;

void CALLBACK noteShown(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG, DWORD, DWORD)
{
    wchar_t name[32] = {};
    if (object == OBJID_WINDOW && GetClassNameW(window, name, 32) && std::wstring(name) == L"MonovueHtmlDialog")
        g_dialogWindowsShown.insert(window);
}

// What the program writes on its standard output while the object lives, kept in a file.
class CapturedOutput {
public:
    CapturedOutput() : path_(scratchFolder() / ("monovue-output-" + std::to_string(getpid())))
    {
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        const int file = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(file, STDOUT_FILENO);
        ::close(file);
    }
    ~CapturedOutput()
    {
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        std::filesystem::remove(path_);
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    std::string text() const
    {
        std::ifstream file(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    // How often `words` were written.
    size_t count(const std::string& words) const
    {
        const std::string all = text();
        size_t found = 0;
        for (size_t at = all.find(words); at != std::string::npos; at = all.find(words, at + words.size()))
            ++found;
        return found;
    }

private:
    std::filesystem::path path_;
    int saved_ = -1;
};

// The browser the Linux program starts on its pages, for the time the object lives.
class BrowserCommand {
public:
    explicit BrowserCommand(const char* command) { ::setenv("MONOVUE_BROWSER", command, 1); }
    ~BrowserCommand() { ::unsetenv("MONOVUE_BROWSER"); }
    BrowserCommand(const BrowserCommand&) = delete;
    BrowserCommand& operator=(const BrowserCommand&) = delete;
};

class PageWindowTest : public MachineTest {
protected:
    PageWindowTest() : MachineTest(kPersonSpeed)
    {
        clearAnnouncedPages();
        g_dialogWindowsShown.clear();
        hook_ = SetWinEventHook(EVENT_OBJECT_SHOW, EVENT_OBJECT_SHOW, nullptr, &noteShown, 0, 0, WINEVENT_OUTOFCONTEXT);
        sim::Desktop& desktop = machine().component<sim::Desktop>();
        const uint32_t browser = desktop.startProcess(L"C:\\Program Files\\Chromium\\chrome.exe");
        browserWindow_ = desktop.createWindow({browser, 0, L"Chrome_WidgetWin_1", L"", WS_OVERLAPPEDWINDOW, 0,
                                               sim::Rect{100, 100, 1000, 800}, 0, 0, true});
        const uint32_t editor = desktop.startProcess(L"C:\\Windows\\notepad.exe");
        otherWindow_ = desktop.createWindow({editor, 0, L"Notepad", L"Untitled - Notepad", WS_OVERLAPPEDWINDOW, 0,
                                             sim::Rect{50, 50, 700, 500}, 0, 0, true});
    }
    ~PageWindowTest() override
    {
        chromium_.reset();
        // A test that failed half-way leaves dialogs running: each ends as its own close ends it.
        for (int look = 0; look < 3000 && FindWindowW(L"MonovueHtmlDialog", nullptr); ++look) {
            for (HWND dialog = FindWindowW(L"MonovueHtmlDialog", nullptr); dialog;
                 dialog = FindWindowExW(nullptr, dialog, L"MonovueHtmlDialog", nullptr))
                PostMessageW(dialog, WM_CLOSE, 0, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (std::thread& thread : mainThreadCalls_) {
            if (thread.joinable())
                thread.join();
        }
        if (hook_)
            UnhookWinEvent(hook_);
        if (!profile_.empty())
            std::filesystem::remove_all(profile_);
    }

    bool startBrowser()
    {
        const std::optional<std::string> binary = HeadlessChromium::find();
        if (!binary)
            return false;
        profile_ = scratchFolder() / ("monovue-chromium-window-" + std::to_string(getpid()));
        std::filesystem::create_directories(profile_);
        chromium_ = std::make_unique<HeadlessChromium>(*binary, profile_, [] {});
        return true;
    }
    HeadlessChromium& chromium() { return *chromium_; }
    sim::Desktop& desktop() { return machine().component<sim::Desktop>(); }

    // `work` on the program's main thread (the hidden window's), from a thread of its own: a
    // dialog runs its modal loop there until it ends.
    std::thread& onMainThread(std::function<void()> work)
    {
        mainThreadCalls_.emplace_back([this, work = std::move(work)] { desk_.hidden.run(work); });
        return mainThreadCalls_.back();
    }

    // Looks until `condition` holds, the browser's window titled as its page meanwhile, and this
    // thread's WinEvents delivered; a bound on a hang counted in looks.
    bool eventually(const std::function<bool()>& condition)
    {
        for (int look = 0; look < 3000; ++look) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
            try {
                const nlohmann::json title = chromium().evaluate("document.title");
                if (title.is_string())
                    desktop().setTitle(browserWindow_, sim::fromUtf8(title.get<std::string>()) + L" - Chromium");
            } catch (const std::runtime_error&) {
                // Between two documents, or the page is gone: the title stays as it was.
            }
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool browserInFront() { return desktop().foreground() == browserWindow_; }

    // The window shows the page of `file`, connected to its dialog.
    bool showing(const std::string& file, const std::string& more = "true")
    {
        return chromium().waitFor("location.pathname.endsWith('/" + file +
                                  "') && window.monovue !== undefined && window.monovue.connected() && (" + more + ")");
    }

    ProductOnStandInMainThread desk_;
    std::unique_ptr<HeadlessChromium> chromium_;
    std::filesystem::path profile_;
    std::list<std::thread> mainThreadCalls_; // a list: references to its threads stay valid
    HWINEVENTHOOK hook_ = nullptr;
    uint32_t browserWindow_ = 0;
    uint32_t otherWindow_ = 0;
};

#define START_BROWSER()                                                                                         \
    if (!startBrowser())                                                                                       \
        SKIP_FOR_MISSING_TOOL("no Chromium installed: apt-get install chromium, or name one in MONOVUE_CHROMIUM");

const char* const kShellShown = "window.monovueShell.current() !== null";
// The frame of a dialog shown over the main dialog's page; its document is the dialog's page.
const char* const kOverlay = "document.querySelector('iframe.monovue-overlay')";

TEST_F(PageWindowTest, OneBrowserWindowServesEveryDialogInTurn)
{
    START_BROWSER();
    // The splash, asked for from the tray with no other dialog open: a window of its own.
    clock().setSpeed(kBrowserSpeed);
    std::thread& firstSplash = onMainThread([] { VMK::ShowAboutDialog(nullptr); });
    ASSERT_TRUE(eventually([] { return !lastAnnouncedPage().empty(); }));
    chromium().open(lastAnnouncedPage());
    ASSERT_TRUE(showing("index_splash.html", "document.getElementById('prod_name').textContent === 'TAVO Monovue'"));

    // The main dialog asked for meanwhile takes that window and brings it forward, for good. It
    // waits for application sync first. (It runs its modal loop inside the splash's, as the
    // program's main thread does: the splash ends after it.)
    desktop().setForeground(otherWindow_);
    clock().setSpeed(kDoneSpeed);
    std::thread& mainDialog = onMainThread([] { VMK::ShowTintwellGui(nullptr); });
    ASSERT_TRUE(showing("index.html", kShellShown)) << chromium().evaluate("document.body.innerText").dump();
    clock().setSpeed(kBrowserSpeed);
    EXPECT_TRUE(eventually([this] { return browserInFront(); }));
    chromium().evaluate("window.connections = 0; window.addEventListener('monovue-connected', () => ++window.connections)");

    // The splash asked for now is shown over the main dialog's page, brings the window forward
    // and goes when it ends; the main dialog's page stays connected throughout.
    desktop().setForeground(otherWindow_);
    std::thread& splash = onMainThread([] { VMK::ShowAboutDialog(nullptr); });
    ASSERT_TRUE(chromium().waitFor(std::string(kOverlay) + " !== null && " + kOverlay +
                                   ".contentDocument.getElementById('prod_name').textContent === 'TAVO Monovue'"));
    EXPECT_EQ(chromium().evaluate(std::string("new URL(") + kOverlay + ".src).pathname.endsWith('/index_splash.html')"),
              true);
    EXPECT_TRUE(eventually([this] { return browserInFront(); }));
    clock().setSpeed(kDoneSpeed);
    splash.join();
    clock().setSpeed(kBrowserSpeed);
    EXPECT_TRUE(chromium().waitFor(std::string(kOverlay) + " === null"));

    // The confirmation of a new display mode likewise; the person's answer there ends it.
    ASSERT_EQ(desk_.dellMode(), Mode(3840, 2160, 60));
    clock().setSpeed(kPersonSpeed);
    desk_.hidden.run([this] { desk_.settings->changeMode(0, 1920, 1080, 0); });
    ASSERT_TRUE(chromium().waitFor(std::string(kOverlay) + " !== null && " + kOverlay +
                                   ".contentDocument.getElementById('countdown').textContent.includes('second')"));
    clock().setSpeed(kBrowserSpeed);
    const nlohmann::json keep = chromium().evaluate(
        std::string("(() => { const r = ") + kOverlay +
        ".contentDocument.getElementById('ButtonOK').getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()");
    for (const char* type : {"mousePressed", "mouseReleased"})
        chromium().command("Input.dispatchMouseEvent",
                           {{"type", type}, {"x", keep[0]}, {"y", keep[1]}, {"button", "left"}, {"clickCount", 1}});
    EXPECT_TRUE(chromium().waitFor(std::string(kOverlay) + " === null"));
    desk_.hidden.run([] {});
    EXPECT_EQ(desk_.dellMode(), Mode(1920, 1080, 60));
    EXPECT_EQ(chromium().evaluate("window.monovue.connected() && window.connections === 0"), true)
        << "the main dialog's page kept its session under the others";

    // A further request for the interface brings the same window forward.
    desktop().setForeground(otherWindow_);
    onMainThread([] { VMK::ShowTintwellGui(nullptr); }).join();
    EXPECT_TRUE(eventually([this] { return browserInFront(); }));
    EXPECT_EQ(announcedPageCount(), 1) << "no other window was opened";
    EXPECT_EQ(chromium().pageCount(), 1);

    // The header's minimise minimises the browser's window; its close ends the dialog and the
    // window with it.
    chromium().clickElement("minimise");
    EXPECT_TRUE(eventually([this] { return desktop().window(browserWindow_)->showState == sim::ShowState::Minimized; }));
    chromium().clickElement("close");
    mainDialog.join();
    EXPECT_TRUE(chromium().waitForPageCount(0)) << "no page is left saying that its dialog has closed";
    clock().setSpeed(kDoneSpeed);
    firstSplash.join();
    EXPECT_EQ(chromium().pageCount(), 0) << "the splash the main dialog replaced has no window to open";
    EXPECT_TRUE(eventually([] { return true; }) && g_dialogWindowsShown.empty())
        << "a native dialog window was shown beside the page";
}

// A second start while the browser is still opening the page (handed over, not yet connected),
// as a second click on the shortcut while the browser is slow to show: nothing is handed over
// again, so no second window takes the session from the first; the one page comes forward once
// it connects, and the tray's Exit leaves no window behind.
TEST_F(PageWindowTest, ASecondStartBeforeThePageConnectsBringsThatPageForwardAndExitLeavesNoWindow)
{
    START_BROWSER();
    pretendBrowserStarts(true);
    clock().setSpeed(kBrowserSpeed);
    std::thread& mainDialog = onMainThread([] {
        VMK::ShowTintwellGui(nullptr);
        // The stand-in main window's loop is no program's: it goes on for the test's next steps.
        MSG quit;
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    });
    ASSERT_TRUE(eventually([] { return announcedPageCount() == 1; }));
    const std::string handedOver = lastAnnouncedPage();

    desktop().setForeground(otherWindow_);
    onMainThread([] { VMK::ShowTintwellGui(nullptr); }).join();
    EXPECT_EQ(announcedPageCount(), 1) << "a second page was handed to the browser";

    // The browser shows the first hand-off's page at last.
    chromium().open(handedOver);
    ASSERT_TRUE(showing("index.html", kShellShown)) << chromium().evaluate("document.body.innerText").dump();
    EXPECT_TRUE(eventually([this] { return browserInFront(); })) << "the page came forward once it connected";
    EXPECT_EQ(chromium().pageCount(), 1);
    EXPECT_EQ(announcedPageCount(), 1);
    EXPECT_EQ(chromium().evaluate("window.monovue.connected()"), true);

    // The tray's Exit: the program's loop ends, and with it the dialog and its window.
    desk_.hidden.run([] { PostQuitMessage(1); });
    mainDialog.join();
    EXPECT_TRUE(chromium().waitForPageCount(0)) << "a window was left open after Exit";
    clock().setSpeed(kDoneSpeed);
}

// A second start while the browser is on its way, whose page then never comes: the person is told
// once, 10 s after the one hand-off, and the dialog ends; a later start hands the page over anew,
// under a fresh key, instead of finding a dead end.
TEST_F(PageWindowTest, ASecondStartWhileAPageThatNeverComesIsOnItsWayLeavesNoDeadEnd)
{
    keepProgramsPageGrace();
    clock().setStepped(true);
    pretendBrowserStarts(true);
    // The second start comes to the main thread while the first one's dialog waits for its page.
    static int handOffsAtSecondStart = 0;
    static ULONGLONG secondStartAtMs = 0;
    desk_.hidden.run([] {
        SetTimer(nullptr, 0, 2000, [](HWND, UINT, UINT_PTR timer, DWORD) {
            KillTimer(nullptr, timer);
            handOffsAtSecondStart = announcedPageCount();
            secondStartAtMs = GetTickCount64();
            VMK::ShowTintwellGui(nullptr);
        });
        VMK::ShowTintwellGui(nullptr);
    });
    ASSERT_EQ(handOffsAtSecondStart, 1) << "the second start came after the hand-off";
    const ULONGLONG handedAtMs = lastAnnouncedAtMs();
    EXPECT_LT(secondStartAtMs, handedAtMs + 10000) << "the second start came before the page's patience ran out";
    EXPECT_EQ(announcedPageCount(), 1) << "a second page was handed to the browser";
    const std::string firstAddress = lastAnnouncedPage();
    const std::vector<sim::MessageBoxRecord> boxes = machine().component<sim::MessageBoxes>().shown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].shownAtMs - handedAtMs, 10000u) << "told 10 s after the one hand-off";
    EXPECT_EQ(boxes[0].text.rfind(L"Monovue's window did not open in your web browser within 10 seconds.", 0), 0u)
        << sim::toUtf8(boxes[0].text);
    EXPECT_EQ(FindWindowW(L"MonovueHtmlDialog", nullptr), nullptr) << "the dialog ended";

    pretendBrowserStarts(false);
    desk_.hidden.run([] { VMK::ShowTintwellGui(nullptr); });
    EXPECT_EQ(announcedPageCount(), 2) << "the later start handed its page over";
    EXPECT_NE(lastAnnouncedPage(), firstAddress);
}

// A browser started on the hand-off that shows no page: 10 s after the hand-off the person is
// told so, in a box in front of everything, with the hand-off file to open by hand (never the
// page's key), and the dialog ends instead of waiting hidden. A browser that cannot be started
// is told at once, and the dialog never runs.
TEST_F(PageWindowTest, APageThatDoesNotComeIsToldAndEndsItsDialog)
{
    keepProgramsPageGrace();
    clock().setStepped(true);
    struct Case {
        bool browserStarts;
        ULONGLONG toldAfterMs;
        const wchar_t* saying;
    };
    const Case cases[] = {
        {true, 10000, L"Monovue's window did not open in your web browser within 10 seconds."},
        {false, 0, L"Monovue could not start your web browser."},
    };
    for (const Case& c : cases) {
        const size_t before = machine().component<sim::MessageBoxes>().shown().size();
        pretendBrowserStarts(c.browserStarts);
        desk_.hidden.run([] { VMK::ShowTintwellGui(nullptr); });
        const std::vector<sim::MessageBoxRecord> boxes = machine().component<sim::MessageBoxes>().shown();
        ASSERT_EQ(boxes.size(), before + 1) << c.browserStarts;
        const sim::MessageBoxRecord& box = boxes.back();
        EXPECT_EQ(box.shownAtMs - lastAnnouncedAtMs(), c.toldAfterMs);
        EXPECT_EQ(box.text.rfind(c.saying, 0), 0u) << sim::toUtf8(box.text);
        const std::wstring handOff = L"C:\\HandOff\\open-" + std::to_wstring(announcedPageCount()) + L".html";
        EXPECT_NE(box.text.find(L"open this file in your web browser before you close this message:\n" + handOff),
                  std::wstring::npos)
            << sim::toUtf8(box.text);
        EXPECT_EQ(box.text.find(L"/.bridge/enter/"), std::wstring::npos) << "the key stays in the file";
        EXPECT_EQ(box.type & (MB_TOPMOST | MB_SETFOREGROUND), static_cast<uint32_t>(MB_TOPMOST | MB_SETFOREGROUND));
    }
    EXPECT_TRUE(g_dialogWindowsShown.empty());
}

// The Linux program's message boxes show on a desktop nobody sees: a page its browser has not
// shown 10 s after the hand-off is told on the output that named it, with the file that shows it,
// and its dialog waits for it, with its key, however long; the program asked to end meanwhile
// (the tray's Exit) ends the dialog at once.
TEST_F(PageWindowTest, OnLinuxALatePageIsToldOnTheOutputAndItsDialogWaitsForIt)
{
    START_BROWSER();
    keepProgramsPageGrace();
    handPagesOverAsTheLinuxProgram();
    const BrowserCommand browserThatShowsNothing("true");
    const CapturedOutput output;
    const std::string pageLine = "Monovue's page: file://";
    const std::string lateLine = "Monovue's page has not come to your web browser yet; Monovue waits for it. To show "
                                 "it, open this file in your web browser: file://";
    const auto told = [&](size_t times) { return output.count(lateLine) >= times; };
    clock().setSpeed(kDoneSpeed);

    bool quitPassedOn = false;
    std::thread& ended = onMainThread([&quitPassedOn] {
        VMK::ShowTintwellGui(nullptr);
        MSG quit;
        quitPassedOn = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
    });
    ASSERT_TRUE(eventually([&] { return told(1); })) << output.text();
    clock().setSpeed(kBrowserSpeed);
    const ULONGLONG askedAtMs = clock().nowMs();
    desk_.hidden.run([] { PostQuitMessage(0); });
    ended.join();
    EXPECT_LT(clock().nowMs() - askedAtMs, 1000u) << "the waiting dialog ended as soon as the program was asked";
    EXPECT_TRUE(quitPassedOn) << "the program's own loop still learns that it ends";

    clock().setSpeed(kDoneSpeed);
    std::thread& shown = onMainThread([] { VMK::ShowTintwellGui(nullptr); });
    ASSERT_TRUE(eventually([&] { return output.count(pageLine) == 2; })) << output.text();
    const ULONGLONG handedAtMs = clock().nowMs();
    ASSERT_TRUE(eventually([&] { return told(2) && clock().nowMs() >= handedAtMs + 15000; })) << output.text();
    EXPECT_NE(FindWindowW(L"MonovueHtmlDialog", nullptr), nullptr) << "the dialog still waits for its page";
    // The file the output names is the one handed over, and it still opens the page.
    const std::string text = output.text();
    const size_t handOff = text.rfind(pageLine) + pageLine.size() - 7;
    const std::string address = text.substr(handOff, text.find('\n', handOff) - handOff);
    const size_t late = text.rfind(lateLine) + lateLine.size() - 7;
    EXPECT_EQ(text.substr(late, text.find('\n', late) - late), address);
    EXPECT_EQ(text.find("/.bridge/enter/"), std::string::npos) << "the key stays in the file";
    clock().setSpeed(kBrowserSpeed);
    chromium().open(address);
    ASSERT_TRUE(showing("index.html", kShellShown)) << chromium().evaluate("document.body.innerText").dump();
    EXPECT_EQ(output.count(lateLine), 2u) << "told once for each page that was late";
    EXPECT_EQ(machine().component<sim::MessageBoxes>().shown().size(), 0u);
    chromium().clickElement("close");
    shown.join();
}

} // namespace
} // namespace test
