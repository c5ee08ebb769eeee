// ShowTintwellGui as the hidden window calls it: the dialog opens at once, also while application
// sync has not started, and shows itself where no page does; without its pages (or the splash's)
// the user is told where they were looked for.
#include "MainDialogFixture.h"

#include <PlugInBase.h>
#include <ProductKey.h>
#include <ProgramWindows.h>
#include <UiServices.h>

#include <sim/MessageBoxes.h>
#include <sim/SystemProfile.h>
#include <sim/Text.h>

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

// A window of the main thread standing for the tray's: it runs what the test gives it.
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
            if (s_onRequest)
                s_onRequest();
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    static constexpr UINT kRequest = WM_APP + 7;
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
    ShowMainDialogTest() : MainDialogTest(deskWithInstallation()) {}
    ~ShowMainDialogTest() override
    {
        if (closer_.joinable())
            closer_.join();
        TrayStandIn::s_onRequest = nullptr;
    }

    void startWithStuckApplicationSync()
    {
        installPage();
        startProduct(DdcKind::Program, PreferencesKind::StandIn, [](VMK::ProductBuilders& builders) {
            builders.plugins[VMK::kAppSyncPluginId] = VMK::pluginBuilderOf<StuckAppSync>();
        });
    }

    // Once the main dialog exists: notes whether it shows, runs `then` on this helper thread, and
    // ends the dialog with WM_COMMAND 3261.
    void closeWhenOpen(std::function<void(HWND)> then = {})
    {
        closer_ = std::thread([this, then] {
            // Announced once it is made and initialised.
            while (test::g_mainDialogAnnouncements.load() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            HWND dialog = VMK::g_mainDialogWindow.load();
            if (then)
                then(dialog);
            shownAtOpen_ = IsWindowVisible(dialog) != FALSE;
            PostMessageW(dialog, WM_COMMAND, 3261, 0);
        });
    }

    std::thread closer_;
    std::atomic<bool> shownAtOpen_{false};
};

TEST_F(ShowMainDialogTest, OpensAtOnceWhileApplicationSyncHasNotStarted)
{
    // Stepped: machine time stands still while the main thread makes the dialog, so no loaded
    // host makes it late, and any wait for application sync would show as machine time.
    clock().setStepped(true);
    startWithStuckApplicationSync();
    std::atomic<DWORD> madeAt{0};
    test::g_pageMade = [&madeAt](VMK::InProcessPage&) { madeAt = GetTickCount(); };
    const DWORD start = GetTickCount();
    closeWhenOpen();
    VMK::ShowTintwellGui(nullptr);
    closer_.join();
    test::g_pageMade = nullptr;
    ASSERT_NE(madeAt.load(), 0u);
    EXPECT_LT(madeAt.load() - start, 100u);
    EXPECT_EQ(test::g_mainDialogAnnouncements, 1);
    EXPECT_EQ(VMK::g_mainDialogWindow.load(), nullptr);
}

// Without its page a dialog would show the user only the browser's refusal: the user is told
// which folder was looked in and why that one, the log says so, and no dialog opens.
TEST_F(ShowMainDialogTest, WithoutTheirPagesTheDialogsSayWhereTheyLookedAndOpenNothing)
{
    startProduct();
    struct Case {
        const char* name;
        bool appPath;              // the machine's "AppPath" kept, else removed
        void (*show)(HWND);
        const wchar_t* page;
        const wchar_t* folder;     // looked in
        const wchar_t* why;
    };
    const Case cases[] = {
        {"main dialog, AppPath", true, &VMK::ShowTintwellGui, L"index.html", L"C:\\Program Files\\TAVO Monovue\\ui\\html",
         L"because the machine's setting \"AppPath\" names C:\\Program Files\\TAVO Monovue."},
        {"splash, AppPath", true, &VMK::ShowAboutDialog, L"index_splash.html",
         L"C:\\Program Files\\TAVO Monovue\\ui\\html", L"\"AppPath\" names C:\\Program Files\\TAVO Monovue."},
        // The program's own folder holds the installation's pages, which a user may have left out.
        {"main dialog, own folder", false, &VMK::ShowTintwellGui, L"index.html", nullptr,
         L"because it is the folder of Monovue.exe (the machine's setting \"AppPath\" names none)."},
    };
    wchar_t program[MAX_PATH] = {};
    const std::wstring programPath(program, GetModuleFileNameW(nullptr, program, MAX_PATH));
    const std::wstring ownPages = programPath.substr(0, programPath.rfind(L'\\')) + L"\\ui\\html";
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        const std::wstring folder = entry.folder ? entry.folder : ownPages;
        if (!entry.appPath) {
            machine().component<sim::SystemProfile>().setElevated(true);
            HKEY key = nullptr;
            ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Vellmark\\TAVO Monovue", 0, KEY_SET_VALUE, &key),
                      ERROR_SUCCESS);
            RegDeleteValueW(key, L"AppPath");
            RegCloseKey(key);
            DeleteFileW((folder + L"\\index.html").c_str());
            machine().component<sim::SystemProfile>().setElevated(false);
        }
        const size_t boxesBefore = machine().component<sim::MessageBoxes>().shown().size();
        entry.show(nullptr);
        EXPECT_EQ(test::g_mainDialogAnnouncements, 0);
        const auto boxes = machine().component<sim::MessageBoxes>().shown();
        ASSERT_EQ(boxes.size(), boxesBefore + 1);
        const std::wstring& text = boxes.back().text;
        EXPECT_NE(text.find(std::wstring(L"its page ") + entry.page + L" cannot be read from the folder\n\n" + folder +
                            L"\n"),
                  std::wstring::npos)
            << sim::toUtf8(text);
        EXPECT_NE(text.find(entry.why), std::wstring::npos) << sim::toUtf8(text);
        EXPECT_EQ(boxes.back().caption, L"TAVO Monovue");
        const auto lines = debugLines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::wstring& line) {
            return line.find(std::wstring(L"[InstalledPages] ") + entry.page + L" cannot be read from " + folder) == 0;
        }));
    }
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
