// Calls the machine answers and records without doing anything further: opening addresses,
// message boxes, COM, common controls, restart registration, DPI awareness, browser features
// and GDI+.
#include "support/MachineTest.h"

#include <commctrl.h>
#include <gdiplus.h>
#include <objbase.h>
#include <shellapi.h>
#include <shellscalingapi.h>
#include <urlmon.h>
#include <windows.h>

#include <sim/MessageBoxes.h>
#include <sim/ProcessSettings.h>
#include <sim/ShellLaunches.h>

#include <thread>

namespace {

class RecordedCallsTest : public test::MachineTest {
protected:
    sim::ProcessSettings& settings() { return machine().component<sim::ProcessSettings>(); }
};

TEST_F(RecordedCallsTest, ShellExecuteIsRecordedNotLaunched)
{
    const wchar_t* address = L"https://support.example/?BUILD=1.0&OS=WIN10_64";
    EXPECT_GT(reinterpret_cast<ULONG_PTR>(ShellExecuteW(nullptr, L"open", address, nullptr, L".", SW_SHOWNORMAL)),
              32u);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = L"C:\\Program Files\\Monovue\\readme.txt";
    info.lpParameters = L"/quiet";
    info.nShow = SW_SHOW;
    EXPECT_TRUE(ShellExecuteExW(&info));
    EXPECT_EQ(info.hProcess, nullptr);
    EXPECT_LE(reinterpret_cast<ULONG_PTR>(ShellExecuteW(nullptr, L"open", nullptr, nullptr, nullptr, SW_SHOW)), 32u);

    const auto launches = machine().component<sim::ShellLaunches>().launches();
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].verb, L"open");
    EXPECT_EQ(launches[0].file, address);
    EXPECT_EQ(launches[0].directory, L".");
    EXPECT_EQ(launches[0].show, SW_SHOWNORMAL);
    EXPECT_EQ(launches[1].verb, L"");
    EXPECT_EQ(launches[1].parameters, L"/quiet");
}

TEST_F(RecordedCallsTest, MessageBoxTakesScriptedAnswersThenTheDefaultButton)
{
    auto& boxes = machine().component<sim::MessageBoxes>();
    boxes.answerNext(IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, L"Keep these display settings?", L"Monovue", MB_YESNO), IDNO);
    struct Case {
        UINT type;
        int answer;
    };
    for (const Case& c : {Case{MB_OK, IDOK}, Case{MB_YESNO | MB_DEFBUTTON2, IDNO},
                          Case{MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}, Case{MB_RETRYCANCEL, IDRETRY}}) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(MessageBoxW(nullptr, L"text", nullptr, c.type), c.answer);
    }
    const auto shown = boxes.shown();
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0].text, L"Keep these display settings?");
    EXPECT_EQ(shown[0].caption, L"Monovue");
    EXPECT_EQ(shown[0].answer, IDNO);
    EXPECT_EQ(shown[1].caption, L"Error");
}

TEST_F(RecordedCallsTest, ComCountsPerThreadAndRefusesAnotherModel)
{
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    std::thread([] { EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK); }).join();
    EXPECT_EQ(settings().comThreads(), 2);
    CoUninitialize();
    EXPECT_EQ(settings().comThreads(), 2);
    CoUninitialize();
    EXPECT_EQ(settings().comThreads(), 1);
}

TEST_F(RecordedCallsTest, ProcessDeclarationsAreRecorded)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, 0xFF};
    EXPECT_TRUE(InitCommonControlsEx(&controls));
    INITCOMMONCONTROLSEX bad{4, 0xFF};
    EXPECT_FALSE(InitCommonControlsEx(&bad));
    EXPECT_EQ(settings().commonControls(), 0xFFu);

    EXPECT_EQ(RegisterApplicationRestart(L"startup_folder", RESTART_NO_HANG | RESTART_NO_REBOOT), S_OK);
    EXPECT_EQ(RegisterApplicationRestart(L"x", 0x100), E_INVALIDARG);
    ASSERT_TRUE(settings().restart());
    EXPECT_EQ(settings().restart()->commandLine, L"startup_folder");
    EXPECT_EQ(settings().restart()->flags, 10u);

    EXPECT_EQ(CoInternetSetFeatureEnabled(FEATURE_DISABLE_NAVIGATION_SOUNDS, SET_FEATURE_ON_PROCESS, TRUE), S_OK);
    EXPECT_EQ(settings().browserFeature(FEATURE_DISABLE_NAVIGATION_SOUNDS), true);

    // Awareness is declared once, through Shcore.dll as the program finds it; the older call
    // then changes nothing.
    EXPECT_FALSE(IsProcessDPIAware());
    HMODULE shcore = LoadLibraryW(L"Shcore.dll");
    ASSERT_NE(shcore, nullptr);
    using SetAwareness = HRESULT(WINAPI*)(PROCESS_DPI_AWARENESS);
    const auto setAwareness = reinterpret_cast<SetAwareness>(GetProcAddress(shcore, "SetProcessDpiAwareness"));
    ASSERT_NE(setAwareness, nullptr);
    EXPECT_EQ(setAwareness(PROCESS_PER_MONITOR_DPI_AWARE), S_OK);
    EXPECT_EQ(SetProcessDpiAwareness(PROCESS_SYSTEM_DPI_AWARE), E_ACCESSDENIED);
    EXPECT_TRUE(SetProcessDPIAware());
    EXPECT_EQ(settings().dpiAwareness(), PROCESS_PER_MONITOR_DPI_AWARE);
}

TEST_F(RecordedCallsTest, GdiplusSessionWithoutBackgroundThreadHasHooks)
{
    Gdiplus::GdiplusStartupInput input(nullptr, TRUE);
    ULONG_PTR token = 0;
    EXPECT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::InvalidParameter);
    Gdiplus::GdiplusStartupOutput output{};
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, &output), Gdiplus::Ok);
    ASSERT_NE(output.NotificationHook, nullptr);
    ULONG_PTR hook = 0;
    EXPECT_EQ(output.NotificationHook(&hook), Gdiplus::Ok);
    output.NotificationUnhook(hook);
    EXPECT_EQ(settings().gdiplusSessions(), 1);
    Gdiplus::GdiplusShutdown(token);
    Gdiplus::GdiplusShutdown(token);
    EXPECT_EQ(settings().gdiplusSessions(), 0);
}

} // namespace
