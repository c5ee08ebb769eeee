// Per-monitor DPI: what GetDpiForMonitor, GetDpiForWindow and LOGPIXELSX answer for each
// awareness of the caller and of the window's process, and which Windows versions have them.
#include "support/MachineTest.h"

#include <shellscalingapi.h>
#include <windows.h>

#include <sim/Desktop.h>
#include <sim/Displays.h>
#include <sim/Modules.h>
#include <sim/ProcessSettings.h>

#include <stdexcept>
#include <string>

namespace {

// The system DPI (120) differs from both monitors' own, so that every answer shows its source.
const char* kScaledDesk = R"(<machine name="scaled-desk">
  <displays dpi="120">
    <adapter sources="2">
      <monitor id="plain" dpi="96" mode="1920x1080@60" x="0" y="0"><modes>1920x1080@60</modes></monitor>
      <monitor id="sharp" dpi="144" mode="3840x2160@60" x="1920" y="0"><modes>3840x2160@60</modes></monitor>
    </adapter>
  </displays>
  <desktop>
    <process image="C:\Apps\old.exe" dpi-awareness="unaware">
      <window class="Old" left="2000" top="100" right="2800" bottom="700" style="0x14CF0000"/>
    </process>
    <process image="C:\Apps\system.exe" dpi-awareness="system">
      <window class="System" left="2000" top="100" right="2800" bottom="700" style="0x14CF0000"/>
    </process>
    <process image="C:\Apps\modern.exe" dpi-awareness="per-monitor">
      <window class="Modern" left="2000" top="100" right="2800" bottom="700" style="0x14CF0000"/>
      <window class="ModernLeft" left="100" top="100" right="900" bottom="700" style="0x14CF0000"/>
    </process>
  </desktop>
</machine>)";

// Every test here runs on the scaled-desk machine, whose system DPI of 120 lies between its
// monitors' 96 and 144, so each answer shows which of the three it came from.
class MonitorDpiTest : public test::MachineTest {
protected:
    MonitorDpiTest() : MachineTest(1.0, kScaledDesk) {}

    // Sets the awareness of the simulated process; the DPI calls after it answer for that
    // awareness until the next call.
    void declare(PROCESS_DPI_AWARENESS awareness)
    {
        machine().component<sim::ProcessSettings>().setDpiAwareness(awareness);
    }

    // MONITOR_DEFAULTTONULL gives a null handle for a point off every monitor, so such a point
    // fails the S_OK check instead of quietly reading another monitor; the two axes are expected
    // to match because each monitor here has one DPI.
    static UINT monitorDpi(POINT point)
    {
        UINT x = 0, y = 0;
        EXPECT_EQ(GetDpiForMonitor(MonitorFromPoint(point, MONITOR_DEFAULTTONULL), MDT_EFFECTIVE_DPI, &x, &y), S_OK);
        EXPECT_EQ(x, y);
        return x;
    }

    // The window is found by class alone, so each class name here must belong to exactly one
    // window of the description.
    static UINT windowDpi(const wchar_t* className) { return GetDpiForWindow(FindWindowW(className, nullptr)); }

    // The screen DC is released before returning, so repeated calls inside the case loop leave no
    // DC behind.
    static int logPixels()
    {
        HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
        return dpi;
    }
};

// The plain monitor covers x 0 to 1919 and the sharp one starts at 1920, so x = 100 falls on plain
// and x = 2000 on sharp, where the Old, System and Modern windows also lie.
constexpr POINT kOnPlain{100, 100};
constexpr POINT kOnSharp{2000, 100};

TEST_F(MonitorDpiTest, MonitorDpiFollowsTheCallersAwarenessAndWindowDpiTheWindowsProcess)
{
    struct Case {
        PROCESS_DPI_AWARENESS caller;
        UINT plain, sharp, logPixelsX;
    };
    // Each row is the caller's awareness with what it expects for plain, sharp and LOGPIXELSX: an
    // unaware caller sees 96 everywhere, a system-aware caller sees the system 120 everywhere, and
    // a per-monitor caller sees each monitor's own DPI while LOGPIXELSX stays at the system 120.
    for (const Case& c : {Case{PROCESS_DPI_UNAWARE, 96, 96, 96}, Case{PROCESS_SYSTEM_DPI_AWARE, 120, 120, 120},
                          Case{PROCESS_PER_MONITOR_DPI_AWARE, 96, 144, 120}}) {
        SCOPED_TRACE(c.caller);
        // The awareness is set again on each pass, so the rows are independent of their order.
        declare(c.caller);
        EXPECT_EQ(monitorDpi(kOnPlain), c.plain);
        EXPECT_EQ(monitorDpi(kOnSharp), c.sharp);
        EXPECT_EQ(logPixels(), int(c.logPixelsX));
        // A window's DPI is its own process's view, whoever asks; rectangles stay physical.
        EXPECT_EQ(windowDpi(L"Old"), 96u);
        // System is a system-aware process's window, so it reports the system 120 even though it
        // sits on the 144 monitor.
        EXPECT_EQ(windowDpi(L"System"), 120u);
        EXPECT_EQ(windowDpi(L"Modern"), 144u);
        // The same per-monitor process gets 96 for a window on plain and 144 for one on sharp, so
        // the answer follows the window's monitor.
        EXPECT_EQ(windowDpi(L"ModernLeft"), 96u);
        RECT rect{};
        ASSERT_TRUE(GetWindowRect(FindWindowW(L"Modern", nullptr), &rect));
        // The described rectangle is 2800 - 2000 = 800 pixels wide; an answer scaled by 144 / 96
        // would be 1200, and one scaled down for an unaware caller would be about 533.
        EXPECT_EQ(rect.right - rect.left, 800);
    }
}

// The window is made while the program is still unaware and then kept, so the second check shows
// that a later declaration changes an existing window's DPI.
TEST_F(MonitorDpiTest, TheProgramsOwnWindowTakesItsMonitorOnceItIsPerMonitorAware)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = L"ScaledTestWindow";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    // The window starts at x = 2100, on the sharp monitor.
    const HWND own = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 2100, 200, 300, 200, nullptr,
                                     nullptr, nullptr, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(GetDpiForWindow(own), 96u);
    declare(PROCESS_PER_MONITOR_DPI_AWARE);
    EXPECT_EQ(GetDpiForWindow(own), 144u);
    // Only the window is destroyed; the class stays registered.
    DestroyWindow(own);
}

TEST_F(MonitorDpiTest, BadArgumentsFailAsWindowsFailsThem)
{
    UINT x = 0, y = 0;
    const HMONITOR plain = MonitorFromPoint(kOnPlain, MONITOR_DEFAULTTONULL);
    // Each call differs from a good one in one argument only, so each expectation pins that
    // argument's check.
    EXPECT_EQ(GetDpiForMonitor(plain, MDT_EFFECTIVE_DPI, nullptr, &y), E_INVALIDARG);
    EXPECT_EQ(GetDpiForMonitor(plain, MDT_EFFECTIVE_DPI, &x, nullptr), E_INVALIDARG);
    // The value 3 lies past MDT_RAW_DPI (2), the last MONITOR_DPI_TYPE value.
    EXPECT_EQ(GetDpiForMonitor(plain, static_cast<MONITOR_DPI_TYPE>(3), &x, &y), E_INVALIDARG);
    EXPECT_EQ(GetDpiForMonitor(reinterpret_cast<HMONITOR>(uintptr_t{0x1234}), MDT_EFFECTIVE_DPI, &x, &y), E_INVALIDARG);
    // Clearing the last error first proves that GetDpiForWindow itself set the code checked below.
    SetLastError(0);
    EXPECT_EQ(GetDpiForWindow(reinterpret_cast<HWND>(uintptr_t{0x7777})), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(MonitorDpiTest, AMonitorPluggedInLaterKeepsItsDescribedScaling)
{
    declare(PROCESS_PER_MONITOR_DPI_AWARE);
    // Unplugging takes the sharp monitor off the desktop, so the point on it has no monitor.
    machine().component<sim::Displays>().unplug(L"sharp");
    EXPECT_EQ(MonitorFromPoint(kOnSharp, MONITOR_DEFAULTTONULL), nullptr);
    machine().component<sim::Displays>().plug(L"sharp");
    // After plugging it back the description's DPI of 144 is used again, not the system 120.
    EXPECT_EQ(monitorDpi(kOnSharp), 144u);
}

// Which libraries and entry points a machine offers, by its Windows version.
const char* kEntryMachine = R"(<machine name="entries"><system><windows major="%d" minor="%d" build="%d"/></system></machine>)";

// The three %d fields take the version numbers; the filled text stays far below the 256-byte
// buffer.
std::string machineOn(int major, int minor, int build)
{
    char text[256];
    std::snprintf(text, sizeof text, kEntryMachine, major, minor, build);
    return text;
}

// True only when the library loads and names the entry; the module is left loaded.
bool exported(const wchar_t* library, const char* entry)
{
    const HMODULE module = LoadLibraryW(library);
    return module && GetProcAddress(module, entry);
}

TEST(MonitorDpiEntryPoints, EachComesWithTheWindowsVersionThatBroughtIt)
{
    struct Case {
        const char* windows;
        int major, minor, build;
        bool shcore, monitorDpi, processAwareness, windowDpi;
    };
    // Shcore.dll appears with Windows 8 but without the two DPI entries, which come with 8.1;
    // GetDpiForWindow comes only with build 14393, so 10586 still lacks it.
    const Case cases[] = {
        {"Windows 7", 6, 1, 7601, false, false, false, false},
        {"Windows 8", 6, 2, 9200, true, false, false, false},
        {"Windows 8.1", 6, 3, 9600, true, true, true, false},
        {"Windows 10 1511", 10, 0, 10586, true, true, true, false},
        {"Windows 10 1607", 10, 0, 14393, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windows);
        // Each row gets a fresh machine for its version, ended when the scope closes.
        test::ScopedMachine scoped(1.0, machineOn(c.major, c.minor, c.build));
        EXPECT_EQ(LoadLibraryW(L"Shcore.dll") != nullptr, c.shcore);
        EXPECT_EQ(exported(L"Shcore.dll", "GetDpiForMonitor"), c.monitorDpi);
        EXPECT_EQ(exported(L"Shcore.dll", "GetProcessDpiAwareness"), c.processAwareness);
        // user32 is there from the start in every version.
        const HMODULE user32 = GetModuleHandleW(L"user32.dll");
        ASSERT_NE(user32, nullptr);
        // Loading user32 by a bare, upper-case name returns the handle of the module already
        // loaded rather than a second copy.
        EXPECT_EQ(LoadLibraryW(L"USER32"), user32);
        EXPECT_EQ(GetProcAddress(user32, "GetDpiForWindow") != nullptr, c.windowDpi);
    }
}

TEST(MonitorDpiEntryPoints, ATestCanTakeEachAwayThroughTheLibraryTable)
{
    test::ScopedMachine scoped(1.0, machineOn(10, 0, 19045));
    sim::Modules& modules = scoped.machine().component<sim::Modules>();
    // After add, each library offers only the entries listed, as the checks below expect:
    // GetDpiForMonitor and GetDpiForWindow are gone though build 19045 would have them.
    modules.add(L"shcore.dll", {{"SetProcessDpiAwareness", sim::entryPoint(&SetProcessDpiAwareness)}});
    modules.add(L"user32.dll", {{"IsProcessDPIAware", sim::entryPoint(&IsProcessDPIAware)}});
    EXPECT_FALSE(exported(L"shcore.dll", "GetDpiForMonitor"));
    EXPECT_TRUE(exported(L"shcore.dll", "SetProcessDpiAwareness"));
    EXPECT_EQ(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow"), nullptr);
    // A missing entry fails with ERROR_PROC_NOT_FOUND, as GetProcAddress does on Windows.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));

    // Removing the library makes it fail to load at all, with ERROR_MOD_NOT_FOUND.
    modules.remove(L"shcore.dll");
    EXPECT_EQ(LoadLibraryW(L"shcore.dll"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

TEST(MonitorDpiDescription, ScalingsOutOfRangeAreRefusedWithTheAttributeNamed)
{
    struct Case {
        const char* what;
        std::string machine;
        const char* reason;
    };
    // The DPI 47 lies below and 961 above the range the description accepts, and "high" is not a
    // number at all.
    const Case cases[] = {
        {"a system DPI too low", R"(<machine name="m"><displays dpi="47"/></machine>)", "dpi=\"47\""},
        {"a monitor DPI too high",
         R"(<machine name="m"><displays><adapter><monitor id="m" dpi="961"/></adapter></displays></machine>)",
         "dpi=\"961\""},
        {"a monitor DPI that is no number",
         R"(<machine name="m"><displays><adapter><monitor id="m" dpi="high"/></adapter></displays></machine>)",
         "dpi=\"high\""},
        {"an unknown awareness",
         R"(<machine name="m"><desktop><process image="C:\a.exe" dpi-awareness="sometimes"/></desktop></machine>)",
         "dpi-awareness=\"sometimes\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Making the machine is expected to succeed; the description's error only surfaces when a
        // component reads it.
        test::ScopedMachine scoped(1.0, c.machine);
        try {
            scoped.machine().component<sim::Displays>();
            // Both components are asked for because the DPI errors sit in the displays section and
            // the awareness error in the desktop section.
            scoped.machine().component<sim::Desktop>();
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            // The message must quote the attribute with its bad value, so the error can be found
            // in the description.
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
}

} // namespace
