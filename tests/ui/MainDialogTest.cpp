// The main dialog over an in-process page: what it keeps from the page (browser keys, zoom keys,
// gestures), the notices it relays, its window, its GUI size and its background.
#include "MainDialogFixture.h"

#include "support/HelperProgram.h"

#include <ProductKey.h>
#include <ProgramWindows.h>
#include <dialog/BrowserWindowFilter.h>

#include <sim/WindowSurfaces.h>

#include <gmock/gmock.h>

#include <sys/wait.h>

namespace {

class MainDialogWindowTest : public test::MainDialogTest {
protected:
    void SetUp() override
    {
        startSettledProduct();
        installPage();
        openMainDialog();
        for (const wchar_t* function : {L"vmk_refresh", L"vmk_init", L"vmk_reload_data", L"update_Data"})
            mainPage().defineFunction(function, [](const auto&) { return S_OK; });
    }

    // Keys and wheel turns that reach the page's own window (what the page would act on).
    void recordPageInput()
    {
        HWND surface = mainPage().innermostWindow();
        s_recorded = &pageInput_;
        s_ownProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(surface, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&recordingProc)));
    }
    static LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_MOUSEWHEEL)
            s_recorded->push_back({message, wParam});
        return CallWindowProcW(s_ownProc, window, message, wParam, lParam);
    }

    static inline std::vector<std::pair<UINT, WPARAM>>* s_recorded = nullptr;
    static inline WNDPROC s_ownProc = nullptr;
    std::vector<std::pair<UINT, WPARAM>> pageInput_;
};

TEST_F(MainDialogWindowTest, BrowserAndZoomKeysNeverReachThePage)
{
    recordPageInput();
    struct Case {
        const char* name;
        UINT message;
        WPARAM key;
        bool reachesPage;
    };
    const Case cases[] = {
        {"Enter", WM_KEYDOWN, VK_RETURN, true},        {"Esc", WM_KEYDOWN, VK_ESCAPE, false},
        {"F5", WM_KEYDOWN, VK_F5, false},               {"Backspace", WM_KEYDOWN, VK_BACK, false},
        {"BrowserBack", WM_KEYDOWN, 166, false},        {"BrowserRefresh", WM_KEYDOWN, 168, false},
        {"BrowserHome", WM_KEYDOWN, 172, false},        {"KeypadPlus", WM_KEYDOWN, VK_ADD, false},
        {"KeypadMinus", WM_KEYDOWN, VK_SUBTRACT, false}, {"Plus", WM_KEYDOWN, VK_OEM_PLUS, false},
        {"Minus", WM_KEYDOWN, VK_OEM_MINUS, false},     {"ScrollLock", WM_KEYDOWN, VK_SCROLL, false},
        {"AltF5", WM_SYSKEYDOWN, VK_F5, false},         {"LetterA", WM_KEYDOWN, 'A', true},
        {"F4", WM_KEYDOWN, 0x73, true},                 {"BrowserKeysEndAt172", WM_KEYDOWN, 173, true},
    };
    HWND surface = mainPage().innermostWindow();
    for (const bool withCtrl : {false, true}) {
        for (const Case& c : cases) {
            pageInput_.clear();
            if (withCtrl)
                PostMessageW(surface, WM_KEYDOWN, VK_CONTROL, 0);
            PostMessageW(surface, c.message, c.key, 0);
            pumpMain();
            const bool reached = std::count(pageInput_.begin(), pageInput_.end(), std::make_pair(c.message, c.key)) == 1;
            EXPECT_EQ(reached, c.reachesPage) << c.name << (withCtrl ? " with Ctrl" : "");
        }
    }
    // The wheel with Ctrl would zoom; without, it scrolls the page.
    pageInput_.clear();
    PostMessageW(surface, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), 0);
    PostMessageW(surface, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    pumpMain();
    EXPECT_THAT(pageInput_, ::testing::ElementsAre(std::make_pair(UINT(WM_MOUSEWHEEL), MAKEWPARAM(0, 120))));

    EXPECT_FALSE(mainDialog().isEnded());
    EXPECT_EQ(mainPage().zoom(), 100);
    EXPECT_TRUE(mainPage().calls().empty()); // no reload, nothing navigated
}

TEST_F(MainDialogWindowTest, RelaysTheProgramsNoticesToThePage)
{
    struct Case {
        WORD id;
        const wchar_t* function;
        const wchar_t* argument; // nullptr: called without arguments
    };
    const Case cases[] = {
        {3252, L"vmk_refresh", nullptr},
        {3253, L"vmk_init", nullptr},
        {3254, L"update_Data", L"{\"name\":\"evt.disp_config_changed\",\"value\":\"no value\"}"},
        {3255, L"update_Data", L"{\"name\":\"ddc.vcp170\",\"value\":\"no value\"}"},
        {3258, L"vmk_reload_data", nullptr},
        {3263, L"update_Data", L"{\"name\":\"hotkey.combos\",\"value\":\"no value\"}"},
    };
    for (const Case& c : cases) {
        mainPage().clearCalls();
        PostMessageW(mainDialog().hwnd(), WM_COMMAND, c.id, 0);
        pumpMain();
        pumpMain(); // notices arrive through the presenter's job on the dialog's thread
        ASSERT_EQ(mainPage().calls().size(), 1u) << c.id;
        EXPECT_EQ(mainPage().calls()[0].function, c.function) << c.id;
        if (c.argument)
            EXPECT_THAT(mainPage().calls()[0].arguments, ::testing::ElementsAre(c.argument)) << c.id;
        else
            EXPECT_TRUE(mainPage().calls()[0].arguments.empty()) << c.id;
    }
    EXPECT_FALSE(mainDialog().isEnded());
}

TEST_F(MainDialogWindowTest, NavigatesAgainOn3256AndEndsWithOneOn3261)
{
    // A new document fills the bound elements again.
    mainPage().setElementText(L"sysinfo_os", L"changed by the page");
    PostMessageW(mainDialog().hwnd(), WM_COMMAND, 3256, 0);
    pumpMain();
    pumpMain();
    EXPECT_NE(mainPage().elementText(L"sysinfo_os"), L"changed by the page");
    EXPECT_EQ(mainPage().url(), test::kMainPageFile);

    PostMessageW(mainDialog().hwnd(), WM_COMMAND, 3261, 0);
    EXPECT_EQ(mainDialog().doModal(), 1);
}

// Any process may post WM_COMMAND 3259; its lParam was once taken for an object to call and
// delete. Now it is never dereferenced, whatever it holds.
TEST_F(MainDialogWindowTest, APageCallCommandWithAnyNumberChangesNothing)
{
    for (LPARAM junk : {LPARAM(0), LPARAM(1), LPARAM(0x12345678), LPARAM(-1)})
        PostMessageW(mainDialog().hwnd(), WM_COMMAND, 3259, junk);
    pumpMain();
    EXPECT_TRUE(mainPage().calls().empty());
    EXPECT_FALSE(mainDialog().isEnded());
    PostMessageW(mainDialog().hwnd(), WM_COMMAND, 3252, 0);
    pumpMain();
    EXPECT_EQ(mainPage().callsOf(L"vmk_refresh").size(), 1u);
}

// The same from another process, which chooses the lParam: the dialog takes the command and the
// peer's following message and keeps running.
TEST_F(MainDialogWindowTest, APageCallCommandFromAnotherProcessChangesNothing)
{
    const pid_t peer = test::startHelperProgram(machine().root(), MONOVUE_WINDOW_PEER,
                                                {"MonovueHtmlDialog", "3259", "MonovuePeerDone", "0xdeadbeef"});
    ASSERT_GT(peer, 0);
    int status = 0;
    ASSERT_EQ(waitpid(peer, &status, 0), peer);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0); // the peer found the dialog and posted both messages

    // The dialog's loop takes the command before its window procedure; the peer's message,
    // posted after it, arrives once the command was handled.
    const UINT done = RegisterWindowMessageW(L"MonovuePeerDone");
    ASSERT_TRUE(test::waitUntil([&] {
        pumpMain();
        return std::count(mainDialog().messages.begin(), mainDialog().messages.end(), done) > 0;
    }));
    // While it waited, the product's own notices (application sync ready, ...) reached the page;
    // nothing else did.
    for (const auto& call : mainPage().calls())
        EXPECT_EQ(call.function, L"update_Data");
    EXPECT_FALSE(mainDialog().isEnded());
    PostMessageW(mainDialog().hwnd(), WM_COMMAND, 3252, 0);
    pumpMain();
    EXPECT_EQ(mainPage().callsOf(L"vmk_refresh").size(), 1u);
}

TEST_F(MainDialogWindowTest, GesturesBecomeNothing)
{
    for (UINT gesture : {UINT(WM_GESTURE), UINT(WM_GESTURENOTIFY), UINT(WM_TOUCH)})
        PostMessageW(mainDialog().hwnd(), gesture, 1, 2);
    mainDialog().messages.clear();
    pumpMain();
    EXPECT_EQ(std::count(mainDialog().messages.begin(), mainDialog().messages.end(), UINT(WM_NULL)), 3);
    for (UINT gesture : {UINT(WM_GESTURE), UINT(WM_GESTURENOTIFY), UINT(WM_TOUCH)})
        EXPECT_EQ(std::count(mainDialog().messages.begin(), mainDialog().messages.end(), gesture), 0);
}

TEST_F(MainDialogWindowTest, ThePageWindowsFilterIsInstalledOnceAndRemovedBeforeEachNavigation)
{
    HWND surface = mainPage().innermostWindow();
    EXPECT_EQ(VMK::InnermostFirstChild(mainDialog().hwnd()), surface);
    const LONG_PTR filtered = GetWindowLongPtrW(surface, GWLP_WNDPROC);
    EXPECT_EQ(SendMessageW(surface, WM_GESTURE, 0, 0), 1);

    mainDialog().onBeforeNavigate(test::kMainPageFile);
    const LONG_PTR own = GetWindowLongPtrW(surface, GWLP_WNDPROC);
    EXPECT_NE(own, filtered);
    // Completed twice (a reconnecting page completes again): still one filter, which one
    // removal takes away.
    mainDialog().onDocumentComplete(test::kMainPageFile);
    mainDialog().onDocumentComplete(test::kMainPageFile);
    EXPECT_EQ(GetWindowLongPtrW(surface, GWLP_WNDPROC), filtered);
    mainDialog().onBeforeNavigate(test::kMainPageFile);
    EXPECT_EQ(GetWindowLongPtrW(surface, GWLP_WNDPROC), own);
}

TEST_F(MainDialogWindowTest, StaysHiddenUntilThePageShowsItAndCentresOnlyTheFirstTime)
{
    EXPECT_FALSE(IsWindowVisible(mainDialog().hwnd()));
    // Windows' own show requests are held back too.
    SetWindowPos(mainDialog().hwnd(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    EXPECT_FALSE(IsWindowVisible(mainDialog().hwnd()));

    js(L"jsShowUI");
    EXPECT_TRUE(IsWindowVisible(mainDialog().hwnd()));
    RECT rect{};
    GetWindowRect(mainDialog().hwnd(), &rect);
    // Centred on the work area of the desk's 1920 x 1080 monitor (1032 high above the taskbar).
    EXPECT_EQ(rect.left, (1920 - (rect.right - rect.left)) / 2);
    EXPECT_EQ(rect.top, (1032 - (rect.bottom - rect.top)) / 2);

    SetWindowPos(mainDialog().hwnd(), nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    js(L"jsShowUI");
    js(L"jsHideUI");
    EXPECT_FALSE(IsWindowVisible(mainDialog().hwnd()));
    js(L"jsShowUI");
    GetWindowRect(mainDialog().hwnd(), &rect);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    EXPECT_TRUE(IsWindowVisible(mainDialog().hwnd()));
}

TEST_F(MainDialogWindowTest, StartsOpaqueWithoutThePreferencesViewModel)
{
    EXPECT_EQ(GetWindowLongW(mainDialog().hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    EXPECT_EQ(GetWindowLongW(mainDialog().hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_NE(GetWindowLongW(mainDialog().hwnd(), GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    EXPECT_NE(GetWindowLongW(mainDialog().hwnd(), GWL_STYLE) & WS_MINIMIZEBOX, 0);
    EXPECT_EQ(VMK::g_mainDialogWindow.load(), mainDialog().hwnd());
}

TEST_F(MainDialogWindowTest, GuiSizeFollowsTheRadiosAndTheRegistry)
{
    // Absent: the default radio.
    EXPECT_EQ(mainPage().checkedRadio(L"radio_resize_ui"), 1);
    EXPECT_EQ(js(L"jsGetGuiSize").asNumber(), 1);
    mainPage().click(L"radio_resize_ui_small");
    EXPECT_EQ(test::userDword(L"GuiSize"), 0u);
    mainPage().click(L"radio_resize_ui_large");
    EXPECT_EQ(test::userDword(L"GuiSize"), 2u);
    js(L"jsSetGuiSize", {number(1)});
    EXPECT_EQ(test::userDword(L"GuiSize"), 1u);
    EXPECT_EQ(js(L"jsGetGuiSize").asNumber(), 1);

    // A GuiSize of another type counts as missing.
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, VMK::kProductKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    const wchar_t two[] = L"2";
    RegSetValueExW(key, L"GuiSize", 0, REG_SZ, reinterpret_cast<const BYTE*>(two), sizeof(two));
    RegCloseKey(key);
    EXPECT_EQ(js(L"jsGetGuiSize").asNumber(), 1);
}

TEST_F(MainDialogWindowTest, TheBackgroundIsTheColourThePageSet)
{
    js(L"bg_colorSet", {number(10), number(20), number(30)});
    EXPECT_EQ(erasedPixel(), 0xFF0A141Eu);
}

class CommercialDeskTest : public test::MainDialogTest {
protected:
    // The desk's monitor made a commercial model of the brand: maker "KWZ" (PnP bytes 0x2E 0xFA),
    // named "QXM27".
    CommercialDeskTest() : MainDialogTest(test::uiDeskDescription({"QXM27", {{8, 0x2E}, {9, 0xFA}}, "", ""})) {}
};

TEST_F(CommercialDeskTest, TheBackgroundOfACommercialDisplayIsAlmostBlack)
{
    startProduct();
    installPage();
    openMainDialog();
    js(L"bg_colorSet", {number(200), number(200), number(200)});
    EXPECT_EQ(erasedPixel(), 0xFF030309u);
}

} // namespace
