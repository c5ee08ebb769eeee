// The HTML-dialog layer: its modal loop and pre-translation, the order of its callbacks, the
// bindings between fields and page elements, clicks by element id, and OK/Cancel.
#include "support/MachineTest.h"

#include <dialog/HtmlDialog.h>
#include <dialog/InProcessPage.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A dialog for these tests that logs its callbacks into events in the order they run, binds
// version and guiSize to page elements, and can post one message once it has navigated; each
// override records first and then forwards to HtmlDialog.
class RecordingDialog : public VMK::HtmlDialog {
public:
    // The dialog takes ownership of the page through the unique_ptr, and page is kept only for
    // access. The elements and the three-position radio group are added before create(), so the
    // bindings made in onInitDialog find them.
    explicit RecordingDialog(VMK::InProcessPage* page)
        : HtmlDialog(std::unique_ptr<VMK::IHtmlView>(page), nullptr, 640, 480), page(page)
    {
        page->addElement(L"prod_version");
        page->addElement(L"radio_resize_ui_small");
        page->addElement(L"radio_resize_ui_large");
        page->addRadioGroup(L"radio_resize_ui", 3);
    }

    // Records the URL, then lets HtmlDialog handle it. The first test sees "before index.html"
    // straight after "init", so navigate() reports this callback before it returns.
    void onBeforeNavigate(const std::wstring& url) override
    {
        events.push_back(L"before " + url);
        HtmlDialog::onBeforeNavigate(url);
    }
    // Runs only once messages are pumped. The first test finds the bound values on the page only
    // after this callback, so the base call must stay.
    void onDocumentComplete(const std::wstring& url) override
    {
        events.push_back(L"complete " + url);
        HtmlDialog::onDocumentComplete(url);
    }

    VMK::InProcessPage* page;         // owned by the dialog
    std::vector<std::wstring> events; // callbacks in order
    std::wstring version = L"6.1.0";  // bound to "prod_version"
    // Starts at 1, which the first test expects as the checked radio, and receives 2 when OK reads
    // the page back.
    int guiSize = 1;                  // bound to "radio_resize_ui"
    std::vector<UINT> pretranslated;  // messages offered to preTranslateMessage
    UINT postOnInit = 0;              // a message onInitDialog posts to the dialog
    // The wParam sent with postOnInit, for example VK_RETURN or VK_ESCAPE with WM_KEYDOWN.
    WPARAM postWParam = 0;
    bool swallowEnter = false;        // onOK does nothing, as the main dialog's

protected:
    // Bindings and the click handler come before navigate(). The message is posted after it, so it
    // is queued behind the navigation and reaches a loaded page.
    BOOL onInitDialog() override
    {
        events.push_back(L"init");
        bindText(L"prod_version", &version);
        bindRadio(L"radio_resize_ui", &guiSize);
        onClick(L"radio_resize_ui_small", [this](const std::wstring& id) { events.push_back(L"click " + id); });
        navigate(L"index.html");
        // Zero means nothing is posted. hwnd() is already valid inside this callback.
        if (postOnInit)
            PostMessageW(hwnd(), postOnInit, postWParam, 0);
        return TRUE;
    }
    // Logs every message offered before HtmlDialog decides whether to consume it. The Enter test
    // looks for WM_KEYDOWN in this list.
    BOOL preTranslateMessage(MSG* message) override
    {
        pretranslated.push_back(message->message);
        return HtmlDialog::preTranslateMessage(message);
    }
    // Always logs "ok", but ends the dialog only when swallowEnter is false.
    void onOK() override
    {
        events.push_back(L"ok");
        if (!swallowEnter)
            HtmlDialog::onOK();
    }
};

// Each test gets a fresh dialog with its own page.
class HtmlDialogTest : public test::MachineTest {
protected:
    RecordingDialog dialog{new VMK::InProcessPage()};
};

TEST_F(HtmlDialogTest, InitialisesNavigatesAndFillsThePageOnceItHasLoaded)
{
    ASSERT_TRUE(dialog.create());
    EXPECT_EQ(dialog.events, (std::vector<std::wstring>{L"init", L"before index.html"}));
    // Creation starts the navigation but does not complete it: there is no document until messages
    // are pumped.
    EXPECT_FALSE(dialog.page->hasDocument());

    dialog.pumpMessages();
    EXPECT_EQ(dialog.events.back(), L"complete index.html");
    EXPECT_EQ(dialog.page->elementText(L"prod_version"), L"6.1.0");
    EXPECT_EQ(dialog.page->checkedRadio(L"radio_resize_ui"), 1);
    // The page sits two windows deep, as a hosted browser does.
    HWND surface = dialog.page->innermostWindow();
    EXPECT_TRUE(IsChild(dialog.hwnd(), surface));
    // The surface is a descendant of the dialog but not its direct child, so at least one window
    // sits in between.
    EXPECT_NE(GetParent(surface), dialog.hwnd());
}

TEST_F(HtmlDialogTest, EnterEndsTheModalLoopWithOk)
{
    // The navigation was posted before the key, so the page has loaded when Enter comes.
    dialog.postOnInit = WM_KEYDOWN;
    dialog.postWParam = VK_RETURN;
    EXPECT_EQ(dialog.doModal(), IDOK);
    EXPECT_EQ(dialog.events.back(), L"ok");
    // doModal destroys the window before it returns.
    EXPECT_EQ(dialog.hwnd(), nullptr); // the window goes with the loop
    EXPECT_NE(std::find(dialog.pretranslated.begin(), dialog.pretranslated.end(), UINT(WM_KEYDOWN)),
              dialog.pretranslated.end());
}

TEST_F(HtmlDialogTest, OkReadsTheCheckedRadioBack)
{
    ASSERT_TRUE(dialog.create());
    dialog.pumpMessages();
    dialog.page->setRadioIndex(L"radio_resize_ui", 2);
    // OK reads the radio group back into guiSize, which goes from 1 to 2.
    PostMessageW(dialog.hwnd(), WM_COMMAND, IDOK, 0);
    dialog.pumpMessages();
    EXPECT_TRUE(dialog.isEnded());
    EXPECT_EQ(dialog.guiSize, 2);
}

TEST_F(HtmlDialogTest, EscapeCloseAndCancelEndWithCancel)
{
    struct Case {
        UINT message;
        WPARAM wParam;
    };
    // Each case uses a new dialog, because doModal destroys the window. Streaming c.message tells
    // the failing case apart.
    for (const Case& c : {Case{WM_KEYDOWN, VK_ESCAPE}, Case{WM_CLOSE, 0}, Case{WM_COMMAND, IDCANCEL}}) {
        RecordingDialog cancelled(new VMK::InProcessPage());
        cancelled.postOnInit = c.message;
        cancelled.postWParam = c.wParam;
        EXPECT_EQ(cancelled.doModal(), IDCANCEL) << c.message;
    }
}

TEST_F(HtmlDialogTest, ADialogThatIgnoresEnterStaysOpen)
{
    dialog.swallowEnter = true;
    ASSERT_TRUE(dialog.create());
    PostMessageW(dialog.hwnd(), WM_KEYDOWN, VK_RETURN, 0);
    dialog.pumpMessages();
    EXPECT_EQ(dialog.events.back(), L"ok");
    // onOK ran, but without calling the base the dialog does not end.
    EXPECT_FALSE(dialog.isEnded());
}

TEST_F(HtmlDialogTest, AQuitMessageEndsTheLoopAndIsPostedAgainForTheLoopOutside)
{
    ASSERT_TRUE(dialog.create());
    PostQuitMessage(7);
    // The quit ends the pump, and WM_QUIT with its exit code 7 is posted again for the caller's
    // queue.
    dialog.pumpMessages();
    MSG message{};
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, UINT(WM_QUIT));
    EXPECT_EQ(message.wParam, 7u);
}

TEST_F(HtmlDialogTest, TheDialogSetsAndAsksThePagesOpticalZoom)
{
    ASSERT_TRUE(dialog.create());
    // An argument of 0 answers the current zoom unchanged; any other value sets it and returns the
    // new one, for example 150.
    EXPECT_EQ(dialog.setOpticalZoom(0), 100); // 0 only asks
    EXPECT_EQ(dialog.setOpticalZoom(150), 150);
    EXPECT_EQ(dialog.setOpticalZoom(0), 150);
    EXPECT_TRUE(dialog.page->registersAsDropTarget());
    dialog.view()->setRegisterAsDropTarget(false);
    EXPECT_FALSE(dialog.page->registersAsDropTarget());
}

TEST_F(HtmlDialogTest, ClicksReachTheHandlerOfTheirElement)
{
    ASSERT_TRUE(dialog.create());
    dialog.pumpMessages();
    dialog.events.clear();
    dialog.page->click(L"radio_resize_ui_small");
    // Clicking an element that has no handler adds nothing to events.
    dialog.page->click(L"radio_resize_ui_large"); // no handler
    EXPECT_EQ(dialog.events, (std::vector<std::wstring>{L"click radio_resize_ui_small"}));
}

} // namespace
