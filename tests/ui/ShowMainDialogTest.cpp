// ShowTintwellGui as the hidden window calls it: the wait for application sync, which keeps the
// main thread's messages flowing and has an end, and the dialog's shows that no page makes.
#include "MainDialogFixture.h"

#include <PlugInBase.h>
#include <ProductKey.h>
#include <ProgramWindows.h>
#include <UiServices.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// Application sync that never gets past starting, as when a plug-in it waits for never runs.
class StuckAppSync : public VMK::PlugInBase {
public:
    explicit StuckAppSync(VMK::IProduct* product) : PlugInBase(product, VMK::kAppSyncPluginId) {}
    void init() override { enterState(0); }
};

// A window of the main thread standing for the tray's: it notes when a message reached it and
// runs what the test gives it.
class TrayStandIn {
public:
    TrayStandIn()
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &proc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"TrayStandIn";
        RegisterClassW(&windowClass);
        window = CreateWindowExW(0, L"TrayStandIn", L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }
    ~TrayStandIn() { DestroyWindow(window); }

    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == kRequest) {
            s_answeredAt = GetTickCount();
            if (s_onRequest)
                s_onRequest();
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    static constexpr UINT kRequest = WM_APP + 7;
    static inline std::atomic<DWORD> s_answeredAt{0};
    static inline std::function<void()> s_onRequest;
    HWND window = nullptr;
};

// The desk with the installation's folder named in the machine hive, as the installer leaves it.
std::string deskWithInstallation()
{
    std::string description = test::uiDeskDescription();
    description.insert(description.rfind("</machine>"), R"(<registry>
  <key path="HKLM\SOFTWARE\Vellmark\TAVO Monovue">
    <value name="AppPath" type="REG_SZ">C:\Program Files\TAVO Monovue</value>
  </key>
</registry>)");
    return description;
}

class ShowMainDialogTest : public test::MainDialogTest {
protected:
    ShowMainDialogTest() : MainDialogTest(deskWithInstallation()) { TrayStandIn::s_answeredAt = 0; }
    ~ShowMainDialogTest() override
    {
        if (closer_.joinable())
            closer_.join();
        TrayStandIn::s_onRequest = nullptr;
    }

    void startWithStuckApplicationSync()
    {
        startProduct(DdcKind::Program, PreferencesKind::StandIn, [](VMK::ProductBuilders& builders) {
            builders.plugins[VMK::kAppSyncPluginId] = VMK::pluginBuilderOf<StuckAppSync>();
        });
    }

    // Once the main dialog exists: notes the time and whether it shows, runs `then` on this
    // helper thread, and ends the dialog with WM_COMMAND 3261.
    void closeWhenOpen(std::function<void(HWND)> then = {})
    {
        closer_ = std::thread([this, then] {
            // Announced once it is made and initialised.
            while (test::g_mainDialogAnnouncements.load() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            HWND dialog = VMK::g_mainDialogWindow.load();
            openedAt_ = GetTickCount();
            if (then)
                then(dialog);
            shownAtOpen_ = IsWindowVisible(dialog) != FALSE;
            PostMessageW(dialog, WM_COMMAND, 3261, 0);
        });
    }

    std::thread closer_;
    std::atomic<DWORD> openedAt_{0};
    std::atomic<bool> shownAtOpen_{false};
};

TEST_F(ShowMainDialogTest, OpensThirtySecondsLaterWhenApplicationSyncNeverRunsWhileTheTrayAnswers)
{
    // Stepped: the thirty seconds are exact machine time, which a loaded host would blur.
    clock().setStepped(true);
    startWithStuckApplicationSync();
    TrayStandIn tray;
    const DWORD start = GetTickCount();
    PostMessageW(tray.window, TrayStandIn::kRequest, 0, 0);
    closeWhenOpen();
    VMK::ShowTintwellGui(nullptr);
    closer_.join();
    EXPECT_GE(openedAt_.load() - start, 30000u);
    ASSERT_NE(TrayStandIn::s_answeredAt.load(), 0u);
    EXPECT_LT(TrayStandIn::s_answeredAt.load() - start, 30000u);
    EXPECT_EQ(test::g_mainDialogAnnouncements, 1);
    EXPECT_EQ(VMK::g_mainDialogWindow.load(), nullptr);
}

TEST_F(ShowMainDialogTest, ARequestDuringTheWaitStartsNoSecondWait)
{
    startWithStuckApplicationSync();
    TrayStandIn tray;
    int nestedReturns = 0;
    TrayStandIn::s_onRequest = [&] {
        VMK::ShowTintwellGui(nullptr); // returns at once: the outer request already waits
        ++nestedReturns;
    };
    PostMessageW(tray.window, TrayStandIn::kRequest, 0, 0);
    closeWhenOpen();
    VMK::ShowTintwellGui(nullptr);
    closer_.join();
    EXPECT_EQ(nestedReturns, 1);
    EXPECT_EQ(test::g_mainDialogAnnouncements, 1);
}

TEST_F(ShowMainDialogTest, ExitDuringTheWaitOpensNothingAndLeavesTheQuitForTheProgramsLoop)
{
    clock().setStepped(true); // the wait's end is told by machine time, which a loaded host would blur
    startWithStuckApplicationSync();
    TrayStandIn tray;
    // The tray's Exit, taken while the wait handles the thread's messages.
    TrayStandIn::s_onRequest = [] { PostQuitMessage(3); };
    PostMessageW(tray.window, TrayStandIn::kRequest, 0, 0);
    const DWORD start = GetTickCount();
    VMK::ShowTintwellGui(nullptr);
    EXPECT_LT(GetTickCount() - start, 30000u);
    EXPECT_EQ(test::g_mainDialogAnnouncements, 0);
    MSG message{};
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 3u);
}

TEST_F(ShowMainDialogTest, WithoutItsPageFileTheDialogShowsItself)
{
    startProduct();
    closeWhenOpen();
    VMK::ShowTintwellGui(nullptr);
    closer_.join();
    EXPECT_TRUE(shownAtOpen_.load());
    const auto lines = debugLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::wstring& line) { return line.find(L"Failed to open file: ") == 0; }));
}

TEST_F(ShowMainDialogTest, ASecondRequestShowsADialogItsPageNeverShowed)
{
    startProduct();
    installPage();

    TrayStandIn tray;
    std::atomic<bool> hiddenBefore{false};
    TrayStandIn::s_onRequest = [] { VMK::ShowTintwellGui(nullptr); };
    closeWhenOpen([&](HWND dialog) {
        hiddenBefore = IsWindowVisible(dialog) == FALSE;
        SendMessageTimeoutW(tray.window, WM_NULL, 0, 0, SMTO_BLOCK, 5000, nullptr); // the dialog's loop runs
        PostMessageW(tray.window, TrayStandIn::kRequest, 0, 0);
        while (test::g_mainDialogAnnouncements < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    VMK::ShowTintwellGui(nullptr);
    closer_.join();
    EXPECT_TRUE(hiddenBefore.load());
    EXPECT_TRUE(shownAtOpen_.load());
    EXPECT_EQ(test::g_mainDialogAnnouncements, 2);
}

} // namespace
