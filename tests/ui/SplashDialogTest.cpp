// The splash dialog over an in-process page: the product's texts it fills in, that it shows
// only when its page asks, and that it ends by itself 4.5 s of machine time after it opened.
#include "MainDialogFixture.h"
#include "UiFixture.h"

#include "support/MachineFiles.h"
#include "support/RegistryWriter.h"

#include <App.h>
#include <CTintwellApp.h>
#include <ProductAssembly.h>
#include <ProductKey.h>
#include <ProgramVersion.h>
#include <ProgramWindows.h>
#include <SourceDataFile.h>
#include <TrayMenu.h>
#include <maindialog/InstalledPages.h>
#include <presenter/CurrentProduct.h>
#include <splash/About.h>

#include <shellscalingapi.h>

#include <sim/Desktop.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace {

using VMK::ExternalCallStatus;
using VMK::ExternalValue;

constexpr const wchar_t* kSplashPage = L"C:\\Program Files\\TAVO Monovue\\ui\\html\\index_splash.html";

class SplashDialogTest : public test::UiTest {
protected:
    explicit SplashDialogTest(std::string description = test::uiDeskDescription()) : UiTest(std::move(description))
    {
        // The end is told by machine time, which a loaded host would blur.
        clock().setStepped(true);
        // The process keeps the panel id it read once; this machine's file is another.
        VMK::SourceDataFile::instance().forget();
    }
    ~SplashDialogTest() override { VMK::SourceDataFile::instance().forget(); }
    void installProductFacts()
    {
        test::writeRegistryText(HKEY_LOCAL_MACHINE, VMK::kProductKey, L"Version", L"2.3.4.5");
        test::writeRegistryText(HKEY_LOCAL_MACHINE, VMK::kProductKey, L"BUILD_INFO", L"B20261213");
        test::writeRegistryText(HKEY_LOCAL_MACHINE, VMK::kProductKey, L"SourceDataFolder", L"C:\\ProgramData\\Vellmark");
        CreateDirectoryW(L"C:\\ProgramData\\Vellmark", nullptr);
        // The data file starts with the panel id and its terminating zero.
        ASSERT_TRUE(test::writeFileBytes(L"C:\\ProgramData\\Vellmark\\tw.dat", {'Q', 'X', 'M', '2', '7', 0, 7, 7}));
    }
    static void addTextElements(VMK::InProcessPage& page)
    {
        for (const wchar_t* id : {L"prod_name", L"prod_version", L"prod_build", L"prod_type"})
            page.addElement(id);
    }
    VMK::About& openSplash()
    {
        auto page = std::make_unique<VMK::InProcessPage>();
        page_ = page.get();
        addTextElements(*page_);
        splash_ = std::make_unique<VMK::About>(std::move(page), nullptr, kSplashPage);
        openedAt_ = GetTickCount64();
        EXPECT_TRUE(splash_->create());
        splash_->pumpMessages(); // the page loads and gets the bound texts
        return *splash_;
    }
    ExternalCallStatus js(const std::wstring& method, const std::vector<ExternalValue>& arguments)
    {
        ExternalValue result;
        const ExternalCallStatus status = page_->callExternal(method, arguments, result);
        splash_->pumpMessages();
        return status;
    }
    // Runs the splash's loop until it ends; its result and the machine time it took.
    std::pair<INT_PTR, ULONGLONG> runToEnd()
    {
        const INT_PTR result = splash_->doModal();
        return {result, GetTickCount64() - openedAt_};
    }

    VMK::InProcessPage* page_ = nullptr; // owned by the splash
    std::unique_ptr<VMK::About> splash_;
    ULONGLONG openedAt_ = 0;
};

TEST_F(SplashDialogTest, TheProductsTextsAreShownAndTheSplashEndsByItselfUnshown)
{
    installProductFacts();
    startProduct();
    openSplash();
    EXPECT_EQ(page_->elementText(L"prod_name"), L"TAVO Monovue");
    EXPECT_EQ(page_->elementText(L"prod_version"), L"2.3.4.5");
    EXPECT_EQ(page_->elementText(L"prod_build"), L"B20261213");
    EXPECT_EQ(page_->elementText(L"prod_type"), L" (Panel ID: QXM27)");
    EXPECT_EQ(page_->url(), kSplashPage);
    EXPECT_FALSE(page_->registersAsDropTarget());
    // Its page never shows it: it still ends, with 1, 4.5 s after it opened, never seen.
    SetWindowPos(splash_->hwnd(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    EXPECT_FALSE(IsWindowVisible(splash_->hwnd()));
    const auto [result, tookMs] = runToEnd();
    EXPECT_EQ(result, 1);
    EXPECT_GE(tookMs, 4500u);
    EXPECT_LT(tookMs, 5000u);
}

TEST_F(SplashDialogTest, WithoutTheProductsFactsTheTextsSaySoAndItStillEnds)
{
    startProduct();
    openSplash();
    EXPECT_EQ(page_->elementText(L"prod_name"), L"TAVO Monovue");
    // Neither the installer's value nor a version block of the program's file.
    EXPECT_EQ(page_->elementText(L"prod_version"), L"");
    EXPECT_EQ(page_->elementText(L"prod_build"), L"unknown");
    EXPECT_EQ(page_->elementText(L"prod_type"), L"");
    const auto [result, tookMs] = runToEnd();
    EXPECT_EQ(result, 1);
    EXPECT_GE(tookMs, 4500u);
    EXPECT_LT(tookMs, 5000u);
}

TEST_F(SplashDialogTest, ThePageSizesAndShowsItAndEscEndsNothing)
{
    startProduct();
    openSplash();
    RECT rect{};
    GetWindowRect(splash_->hwnd(), &rect);
    EXPECT_EQ(rect.right - rect.left, 500);
    EXPECT_EQ(rect.bottom - rect.top, 350);
    ASSERT_EQ(js(L"jsResizeUI", {ExternalValue::number(600), ExternalValue::number(400)}), ExternalCallStatus::ok);
    ASSERT_EQ(js(L"jsShowUI", {}), ExternalCallStatus::ok);
    EXPECT_TRUE(splash_->isShown());
    EXPECT_TRUE(IsWindowVisible(splash_->hwnd()));
    // 600 x 400, centred on the desk's work area of 1920 x 1032.
    GetWindowRect(splash_->hwnd(), &rect);
    EXPECT_EQ(rect.left, 660);
    EXPECT_EQ(rect.top, 316);
    EXPECT_EQ(rect.right - rect.left, 600);
    EXPECT_EQ(rect.bottom - rect.top, 400);

    PostMessageW(page_->innermostWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
    splash_->pumpMessages();
    EXPECT_FALSE(splash_->isEnded());
    ExternalValue count;
    ASSERT_EQ(page_->callExternal(L"jsSupportedDisplay", {}, count), ExternalCallStatus::ok);
    EXPECT_EQ(count.asNumber(), 0); // the desk's AOC is no brand monitor
    EXPECT_EQ(runToEnd().first, 1);
}

// Windows sends a dialog its new DPI when the user scales its monitor (or drags it onto another):
// the splash's page zooms with it, as the main dialog's does.
TEST_F(SplashDialogTest, ThePageZoomsWithItsMonitorsScale)
{
    // The program declares itself per-monitor aware at its start.
    ASSERT_EQ(SetProcessDpiAwareness(PROCESS_PER_MONITOR_DPI_AWARE), S_OK);
    startProduct();
    openSplash();
    ASSERT_EQ(js(L"jsShowUI", {}), ExternalCallStatus::ok);
    EXPECT_EQ(page_->zoom(), 100);
    sim::Desktop& desktop = machine().component<sim::Desktop>();
    desktop.changeMonitorDpi(L"main", 192);
    splash_->pumpMessages();
    EXPECT_EQ(page_->zoom(), 160);
    desktop.changeMonitorDpi(L"main", 96);
    splash_->pumpMessages();
    EXPECT_EQ(page_->zoom(), 100);
    EXPECT_EQ(runToEnd().first, 1);
}

// The machine time at which `condition` first holds, looked at after every millisecond of
// machine time; nullopt once `limitMs` have passed.
std::optional<ULONGLONG> machineTimeWhen(const std::function<bool()>& condition, ULONGLONG limitMs = 30000)
{
    const ULONGLONG start = GetTickCount64();
    while (!condition()) {
        if (GetTickCount64() - start > limitMs)
            return std::nullopt;
        Sleep(1);
    }
    return GetTickCount64();
}

TEST_F(SplashDialogTest, TheTraysAboutShowsTheSplashOnTheProgramsMainThreadAndItEndsByItself)
{
    installProductFacts();
    std::atomic<VMK::InProcessPage*> splashPage{nullptr};
    test::g_pageMade = [&splashPage](VMK::InProcessPage& page) {
        addTextElements(page);
        splashPage = &page;
    };
    // The program as it starts at log-on: its hidden window and tray icon, no dialog. It is
    // asked to exit however the test ends.
    VMK::g_hiddenWindow = nullptr;
    struct Program {
        std::atomic<bool> ended{false};
        std::thread thread{[this] {
            {
                VMK::App app(VMK::programProductFactory());
                VMK::CTintwellApp application(app);
                application.run(GetModuleHandleW(nullptr), L"startup_folder", SW_SHOWDEFAULT);
            }
            ended = true;
        }};
        ~Program()
        {
            test::g_pageMade = nullptr;
            test::waitUntil([] { return IsWindow(VMK::g_hiddenWindow.load()) != FALSE; });
            PostMessageW(VMK::g_hiddenWindow.load(), WM_COMMAND, VMK::kCommandExit, 0);
            // Waited for in machine time: a join alone would hold stepped time still while the
            // program's shutdown waits in it.
            test::waitUntil([this] { return ended.load(); });
            thread.join();
        }
    } program;
    // Starting is host work, which a loaded host makes slow: waited for with the host's patience.
    ASSERT_TRUE(test::waitUntil([] { return IsWindow(VMK::g_hiddenWindow.load()) != FALSE; }));
    const HWND hidden = VMK::g_hiddenWindow.load();

    // The tray menu's About, as the menu sends it to the hidden window.
    ASSERT_TRUE(PostMessageW(hidden, WM_COMMAND, VMK::kCommandAbout, 0));
    HWND splash = nullptr;
    const std::optional<ULONGLONG> opened = machineTimeWhen([&] {
        VMK::InProcessPage* page = splashPage.load();
        splash = page ? GetAncestor(page->innermostWindow(), GA_ROOT) : nullptr;
        return splash != nullptr && page->hasDocument();
    });
    ASSERT_TRUE(opened);
    // Looked at while the program's thread waits in the splash's loop (machine time stands
    // still while it works).
    VMK::InProcessPage& page = *splashPage.load();
    EXPECT_EQ(page.url(), VMK::InstalledPageFolder() + L"\\html\\index_splash.html");
    EXPECT_EQ(page.elementText(L"prod_version"), L"2.3.4.5");
    EXPECT_EQ(page.elementText(L"prod_build"), L"B20261213");
    EXPECT_EQ(page.elementText(L"prod_type"), L" (Panel ID: QXM27)");
    EXPECT_EQ(GetWindowThreadProcessId(splash, nullptr), GetWindowThreadProcessId(hidden, nullptr));

    const std::optional<ULONGLONG> gone = machineTimeWhen([splash] { return !IsWindow(splash); });
    ASSERT_TRUE(gone);
    EXPECT_GE(*gone - *opened, 4490u);
    EXPECT_LT(*gone - *opened, 5000u);
}

// The program without its installer: its own file carries the version block the build gives it.
class SplashWithoutInstallerTest : public SplashDialogTest {
protected:
    SplashWithoutInstallerTest() : SplashDialogTest(withProgramFile()) {}
    static std::string withProgramFile()
    {
        std::string description = test::uiDeskDescription();
        description.insert(description.rfind("</machine>"),
                           R"(<system program="C:\Monovue\Monovue.exe"/>)"
                           R"(<disk><file path="C:\Monovue\Monovue.exe"><version file="3.2.1.0" product="3.2.1.7"/></file></disk>)");
        return description;
    }
};

TEST_F(SplashWithoutInstallerTest, TheVersionComesFromTheProgramsOwnVersionBlock)
{
    startProduct();
    openSplash();
    EXPECT_EQ(page_->elementText(L"prod_version"), L"3.2.1.7");
    // The installer's value, where there is one, comes first.
    test::writeRegistryText(HKEY_LOCAL_MACHINE, VMK::kProductKey, L"Version", L"2.3.4.5");
    EXPECT_EQ(VMK::ProgramVersionText(VMK::currentStorage()), L"2.3.4.5");
}

} // namespace
