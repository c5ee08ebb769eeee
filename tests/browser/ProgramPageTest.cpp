// The program itself, a real process on the default machine, with its main dialog's page in
// headless Chromium: the tray opens the dialog over the bridge, a second start before the page
// was opened names the same page again, a further request brings the same page's window
// forward, a display change reaches the page, and Exit closes the page's window.
#include "BrowserFixture.h"
#include "support/MachineFiles.h"
#include "support/ProgramProcess.h"

#include <HiddenWindow.h>
#include <TaskTray.h>
#include <TrayMenu.h>

#include <sim/Text.h>

#include <windows.h>

#include <fstream>
#include <sstream>

namespace test {
namespace {

constexpr const char* kLogPath = "C:\\ProgramData\\monovue.log";
constexpr const char* kAnnouncement = "Monovue's page: file://";
constexpr UINT kTrayIcon = 128;

class ProgramPageTest : public BrowserTest {
protected:
    ~ProgramPageTest() override
    {
        chromium_.reset();
        program_.reset();
    }

    // The program started hidden, as at log-on, with its tray icon; false without Chromium.
    bool startProgram()
    {
        chromium_ = startBrowser([] {});
        if (!chromium_)
            return false;
        program_ = std::make_unique<ProgramProcess>(machine().root(), MONOVUE_EXECUTABLE,
                                                    std::vector<std::string>{"startup_folder"},
                                                    std::vector<std::string>{std::string("PRINTD=") + kLogPath,
                                                                             "MONOVUE_SHELL_OUTPUT=stderr"});
        return true;
    }

    // The opening file of the announcement that starts at or after `from`, and where it ends;
    // empty when none came.
    std::pair<std::string, size_t> nextAnnouncement(size_t from)
    {
        if (!program_->readUntil(kAnnouncement, from))
            return {};
        const size_t start = program_->output().find(kAnnouncement, from) + std::string(kAnnouncement).size();
        if (!program_->readUntil("\n", start))
            return {};
        const size_t end = program_->output().find('\n', start);
        return {program_->output().substr(start, end - start), end};
    }

    // The page's address an opening file sends the browser on to.
    static std::string addressIn(const std::string& openingFile)
    {
        std::ifstream file(openingFile);
        std::stringstream text;
        text << file.rdbuf();
        const std::string page = text.str();
        const size_t start = page.find("url=");
        return start == std::string::npos ? std::string() : page.substr(start + 4, page.find('"', start) - start - 4);
    }

    // "http://127.0.0.1:<port>" of an address.
    static std::string originOf(const std::string& address)
    {
        return address.substr(0, address.find('/', std::string("http://").size()));
    }

    size_t logCount(const std::wstring& line)
    {
        const std::vector<uint8_t> bytes = fileBytes(sim::fromUtf8(kLogPath));
        const std::wstring log = sim::fromUtf16le(bytes.data(), bytes.size());
        size_t count = 0;
        for (size_t at = log.find(line); at != std::wstring::npos; at = log.find(line, at + 1))
            ++count;
        return count;
    }

    std::unique_ptr<HeadlessChromium> chromium_;
    std::unique_ptr<ProgramProcess> program_;
};

TEST_F(ProgramPageTest, TheTrayOpensTheMainDialogAndAFurtherRequestBringsTheSameOneForward)
{
    SKIP_WITHOUT_CHROMIUM(startProgram())
    ASSERT_TRUE(program_->started());
    ASSERT_TRUE(program_->readUntil("[shell] tray icon 128 added")) << program_->output();
    const HWND hidden = FindWindowW(VMK::HiddenWindow::kClassName, nullptr);
    ASSERT_NE(hidden, nullptr);

    // A click on the tray icon, as the shell reports it to the icon's window.
    ASSERT_TRUE(PostMessageW(hidden, VMK::TaskTray::kCallbackMessage, kTrayIcon, WM_LBUTTONDOWN));
    const auto [firstFile, toldEnd] = nextAnnouncement(0);
    ASSERT_FALSE(firstFile.empty()) << program_->output();

    // A second start of the program before the page was opened: it hands over to the running
    // one and ends, and the person is told the same file again, not a second page.
    ProgramProcess second(machine().root(), MONOVUE_EXECUTABLE, {});
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.waitForExit(), 0) << second.output();
    const auto [toldAgain, firstEnd] = nextAnnouncement(toldEnd);
    EXPECT_EQ(toldAgain, firstFile) << program_->output();
    const std::string address = addressIn(firstFile);
    ASSERT_EQ(address.rfind("http://127.0.0.1:", 0), 0u) << address;
    chromium_->open("file://" + firstFile);
    ASSERT_TRUE(chromium_->waitFor("window.monovue && window.monovue.connected() && "
                                   "window.monovueShell.current() !== null"))
        << chromium_->evaluate("document.body.innerText").dump();
    chromium_->evaluate("window.noticesSeen = []; const shellUpdate = window.update_Data; "
                        "window.update_Data = (text) => { window.noticesSeen.push(JSON.parse(text).name); "
                        "shellUpdate(text); }");

    // The tray menu's show command while the dialog is open: the same dialog, its page in the
    // window that shows it brought forward (the page marks its title for a moment, so that the
    // program finds the browser's window), and no other window opened.
    chromium_->evaluate("window.titlesSeen = []; new MutationObserver(() => window.titlesSeen.push(document.title))"
                        ".observe(document.querySelector('title'), {childList: true})");
    ASSERT_TRUE(PostMessageW(hidden, WM_COMMAND, VMK::kCommandShowUi, 0));
    EXPECT_TRUE(chromium_->waitFor("window.titlesSeen.some((title) => /^TAVO Monovue \\[[0-9a-f]{8}\\]$/.test(title)) && "
                                   "document.title === 'TAVO Monovue'"))
        << chromium_->evaluate("window.titlesSeen").dump();
    EXPECT_EQ(logCount(L"ShowTintwellGui\n"), 3u);
    EXPECT_EQ(logCount(L"[CTintwellDlg::OnInitDialog]\n"), 1u);
    EXPECT_EQ(program_->output().find(kAnnouncement, firstEnd), std::string::npos) << program_->output();
    EXPECT_EQ(chromium_->evaluate("window.monovue.connected()"), true);

    // The system's broadcast of a display change to the program's top-level window.
    ASSERT_TRUE(PostMessageW(hidden, WM_DISPLAYCHANGE, 32, MAKELPARAM(3840, 2160)));
    EXPECT_TRUE(chromium_->waitFor("window.noticesSeen.includes('evt.disp_config_changed')"))
        << chromium_->evaluate("window.noticesSeen").dump();

    // The tray menu's Exit ends the program, and its page's window goes with it.
    ASSERT_TRUE(PostMessageW(hidden, WM_COMMAND, VMK::kCommandExit, 0));
    EXPECT_EQ(program_->waitForExit(), 0) << program_->output();
    EXPECT_TRUE(chromium_->waitForPageCount(0)) << "a window was left open after Exit";
}

} // namespace
} // namespace test
