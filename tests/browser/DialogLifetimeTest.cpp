// A dialog lives as long as its page in the browser: a closed browser window ends it as its own
// close does, after a grace that a reload survives; a page not yet opened keeps it waiting. The
// browser is played by the test over the loopback connection, which it closes as a browser
// window that goes away does.
#include "BridgeClientTest.h"

#include "support/WaitUntil.h"

#include <future>
#include <memory>

namespace test {
namespace {

// The main dialog, noting the machine time at which it was asked to close.
class ClosingMainDialog : public VMK::CTintwellDlg {
public:
    using CTintwellDlg::CTintwellDlg;
    ULONGLONG closeAskedAtMs = 0;

protected:
    BOOL preTranslateMessage(MSG* message) override
    {
        if (message->message == WM_CLOSE && closeAskedAtMs == 0)
            closeAskedAtMs = GetTickCount64();
        return CTintwellDlg::preTranslateMessage(message);
    }
};

class DialogLifetimeTest : public BridgeClientTest {
protected:
    // The dialog made over the program's own grace, as the program shows it.
    void open(std::unique_ptr<VMK::CTintwellDlg> dialog = nullptr)
    {
        openDialog(std::move(dialog));
        readAddress();
        page().setPageGoneGrace(browser::BrowserPage::kPageGoneGraceMs);
    }
};

TEST_F(DialogLifetimeTest, ClosingTheBrowserWindowEndsTheModalDialogAsItsOwnCloseDoes)
{
    auto made = mainDialog<ClosingMainDialog>();
    ClosingMainDialog& closing = *made;
    open(std::move(made));
    const std::string cookie = enter();

    // The browser opens the page and its window is closed, while the dialog runs its own loop.
    ULONGLONG windowClosedAtMs = 0;
    auto browserWindow = std::async(std::launch::async, [&] {
        LoopbackClient stream(port_);
        const bool opened = !openSession(stream, cookie, false).empty();
        windowClosedAtMs = GetTickCount64();
        return opened;
    });
    EXPECT_EQ(dialog().doModal(), IDCANCEL) << "the answer of the dialog's own close";
    ASSERT_TRUE(browserWindow.get());
    ASSERT_NE(closing.closeAskedAtMs, 0u);
    EXPECT_GE(closing.closeAskedAtMs - windowClosedAtMs, 3000u) << "a page gone away has 3 s to come back";
}

TEST_F(DialogLifetimeTest, AReloadWithinTheGraceKeepsTheDialogAndAPageNeverOpenedKeepsItWaiting)
{
    open();
    serveFor(10000);
    EXPECT_FALSE(dialog().isEnded()) << "the person has not opened the page yet";

    const std::string cookie = enter();
    auto stream = std::make_unique<LoopbackClient>(port_);
    ASSERT_FALSE(openSession(*stream, cookie).empty());
    stream.reset();
    ASSERT_TRUE(waitUntil([&] {
        pump();
        return page().pageGone();
    }));
    // The page reloads: its new copy connects before the dialog's thread looks again, so the
    // grace cannot run out meanwhile, however slow the host.
    auto reloaded = std::make_unique<LoopbackClient>(port_);
    ASSERT_FALSE(openSession(*reloaded, cookie, false).empty());
    serveFor(3 * 3000);
    EXPECT_FALSE(page().pageGone());
    EXPECT_FALSE(dialog().isEnded()) << "the reloaded page keeps its dialog";

    // The reloaded page's window closes too: nothing comes back this time.
    reloaded.reset();
    EXPECT_TRUE(waitUntil([&] {
        pump();
        return dialog().isEnded();
    }));
}

} // namespace
} // namespace test
