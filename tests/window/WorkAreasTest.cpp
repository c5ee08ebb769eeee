// Work areas: the taskbar on any edge of the primary monitor, a change of it at run time, and
// maximised windows filling the work area of their own monitor.
#include "WindowFixture.h"

#include <sim/Displays.h>

#include <string>

namespace {

using test::Recorder;

// Builds a machine with two monitors side by side: "main" is 1920x1080 at the origin and "side" is
// 2560x1440 starting at x=1920. The taskbar is 48 high on the named edge. The edge text is pasted
// in unchecked, so a bad value reaches the parser.
std::string deskWithTaskbar(const char* edge)
{
    return std::string(R"(<machine name="work-areas">
  <displays taskbar-height="48" taskbar-edge=")") + edge + R"(">
    <adapter sources="2">
      <monitor id="main" mode="1920x1080@60" x="0" y="0"><modes>1920x1080@60 1600x900@60</modes></monitor>
      <monitor id="side" mode="2560x1440@60" x="1920" y="0"><modes>2560x1440@60 1920x1080@60</modes></monitor>
    </adapter>
  </displays>
</machine>)";
}

// MONITOR_DEFAULTTONULL means a point outside every monitor makes the GetMonitorInfoW expectation
// fail instead of measuring the nearest monitor. cbSize must be set before the call.
RECT workAreaAt(POINT point)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    EXPECT_TRUE(GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTONULL), &info));
    return info.rcWork;
}

// SPI_GETWORKAREA gives the primary monitor's work area, so it should match the per-monitor value
// taken at a point on main.
RECT systemWorkArea()
{
    RECT work{};
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    return work;
}

// RECT has no equality operator of its own, so one is defined here for the EXPECT_TRUE
// comparisons; comparisons with a braced RECT get extra parentheses so the macro does not split
// its argument at the commas.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct EdgeCase {
    const char* edge;
    sim::TaskbarEdge value;
    RECT primaryWork;
};

// Each case cuts the 48-pixel taskbar from one edge of main's 1920x1080. For example, bottom gives
// 1080-48=1032 and right gives 1920-48=1872.
const EdgeCase kEdges[] = {
    {"bottom", sim::TaskbarEdge::Bottom, RECT{0, 0, 1920, 1032}},
    {"top", sim::TaskbarEdge::Top, RECT{0, 48, 1920, 1080}},
    {"left", sim::TaskbarEdge::Left, RECT{48, 0, 1920, 1080}},
    {"right", sim::TaskbarEdge::Right, RECT{0, 0, 1872, 1080}},
};

TEST(WorkAreasDescription, TheTaskbarTakesItsEdgeOffThePrimaryMonitorOnly)
{
    for (const EdgeCase& c : kEdges) {
        SCOPED_TRACE(c.edge);
        test::ScopedMachine scoped(1.0, deskWithTaskbar(c.edge));
        EXPECT_TRUE(workAreaAt(POINT{10, 10}) == c.primaryWork);
        EXPECT_TRUE(systemWorkArea() == c.primaryWork);
        // The side monitor has no taskbar, so its work area stays its full bounds for every edge:
        // 1920 to 4480 (1920+2560) across and 0 to 1440 down.
        EXPECT_TRUE((workAreaAt(POINT{2000, 10}) == RECT{1920, 0, 4480, 1440}));
    }
}

TEST(WorkAreasDescription, BadInputIsRefusedWithoutACrash)
{
    {
        test::ScopedMachine scoped(1.0, deskWithTaskbar("middle"));
        try {
            // An unknown edge makes asking for the Displays component throw, and the message must
            // quote the offending attribute.
            scoped.machine().component<sim::Displays>();
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("taskbar-edge=\"middle\""), std::string::npos) << error.what();
        }
    }
    test::ScopedMachine scoped(1.0, deskWithTaskbar("bottom"));
    // A null output pointer must be refused with ERROR_NOACCESS, not written through.
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETWORKAREA, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOACCESS));
}

class WorkAreasTest : public test::WindowTest {
protected:
    WorkAreasTest() : WindowTest(kFast, deskWithTaskbar("bottom")) {}

    sim::Displays& displays() { return machine().component<sim::Displays>(); }

    static RECT rectOf(HWND window)
    {
        RECT rect{};
        GetWindowRect(window, &rect);
        return rect;
    }
};

TEST_F(WorkAreasTest, MovingTheTaskbarChangesTheWorkAreaAndTellsTheTopLevelWindows)
{
    Recorder recorder;
    createWindow(recorder, WS_POPUP);
    // The fixture starts with the taskbar at the bottom, then goes left, top and right. Every step
    // is a real change, so each must send exactly one WM_SETTINGCHANGE carrying SPI_SETWORKAREA.
    for (const EdgeCase& c : {kEdges[2], kEdges[1], kEdges[3]}) {
        SCOPED_TRACE(c.edge);
        const size_t before = recorder.messages(WM_SETTINGCHANGE).size();
        displays().setTaskbar(c.value, 48);
        EXPECT_TRUE(workAreaAt(POINT{10, 10}) == c.primaryWork);
        EXPECT_TRUE(systemWorkArea() == c.primaryWork);
        const auto told = recorder.messages(WM_SETTINGCHANGE);
        ASSERT_EQ(told.size(), before + 1);
        EXPECT_EQ(told.back().wParam, WPARAM(SPI_SETWORKAREA));
    }
    // A thicker taskbar is a change too; the same place again is none.
    displays().setTaskbar(sim::TaskbarEdge::Right, 80);
    // An 80-pixel taskbar on the right leaves 1920-80=1840.
    EXPECT_TRUE((systemWorkArea() == RECT{0, 0, 1840, 1080}));
    const size_t after = recorder.messages(WM_SETTINGCHANGE).size();
    displays().setTaskbar(sim::TaskbarEdge::Right, 80);
    EXPECT_EQ(recorder.messages(WM_SETTINGCHANGE).size(), after);
}

TEST_F(WorkAreasTest, AMaximisedWindowFillsTheWorkAreaOfItsOwnMonitor)
{
    const HWND onSide = simulatedWindow(WS_OVERLAPPEDWINDOW, sim::Rect{2000, 100, 2800, 700});
    ShowWindow(onSide, SW_MAXIMIZE);
    // Maximised on the side monitor, which has no taskbar, the window covers that monitor's whole
    // bounds.
    EXPECT_TRUE((rectOf(onSide) == RECT{1920, 0, 4480, 1440}));

    const HWND onMain = simulatedWindow(WS_OVERLAPPEDWINDOW, sim::Rect{100, 100, 900, 700});
    ShowWindow(onMain, SW_MAXIMIZE);
    EXPECT_TRUE((rectOf(onMain) == RECT{0, 0, 1920, 1032}));
    // It follows the taskbar; the side monitor's window stays as it is.
    displays().setTaskbar(sim::TaskbarEdge::Left, 48);
    // With the taskbar on the left, the maximised window on main now starts at x=48 and reaches
    // the full 1080 height.
    EXPECT_TRUE((rectOf(onMain) == RECT{48, 0, 1920, 1080}));
    EXPECT_TRUE((rectOf(onSide) == RECT{1920, 0, 4480, 1440}));

    // Restored, each comes back to its own place.
    ShowWindow(onSide, SW_RESTORE);
    // Restoring returns the window to the rectangle it had before it was maximised.
    EXPECT_TRUE((rectOf(onSide) == RECT{2000, 100, 2800, 700}));
}

TEST_F(WorkAreasTest, AMaximisedWindowFollowsItsMonitorsNewModeAndItsRemoval)
{
    const HWND onSide = simulatedWindow(WS_OVERLAPPEDWINDOW, sim::Rect{2000, 100, 2800, 700});
    ShowWindow(onSide, SW_MAXIMIZE);
    const HWND onMain = simulatedWindow(WS_OVERLAPPEDWINDOW, sim::Rect{100, 100, 900, 700});
    ShowWindow(onMain, SW_MAXIMIZE);

    ASSERT_EQ(displays().setMode(L"side", sim::DisplayMode{1920, 1080, 60, 32}), sim::LayoutError::None);
    // The side monitor at 1920x1080 now ends at 1920+1920=3840, and the window on main is
    // untouched.
    EXPECT_TRUE((rectOf(onSide) == RECT{1920, 0, 3840, 1080}));
    EXPECT_TRUE((rectOf(onMain) == RECT{0, 0, 1920, 1032}));
    ASSERT_EQ(displays().setMode(L"main", sim::DisplayMode{1600, 900, 60, 32}), sim::LayoutError::None);
    // Main at 1600x900 loses 48 to the bottom taskbar: 900-48=852.
    EXPECT_TRUE((rectOf(onMain) == RECT{0, 0, 1600, 852})) << "the taskbar stays 48 high";

    // Its monitor gone, the side window fills the main monitor's work area; restored, it comes
    // back to its own place.
    displays().unplug(L"side");
    // With side unplugged, main is the only monitor left, so the side window maximises into main's
    // 1600x852 work area.
    EXPECT_TRUE((rectOf(onSide) == RECT{0, 0, 1600, 852}));
    ShowWindow(onSide, SW_RESTORE);
    EXPECT_TRUE((rectOf(onSide) == RECT{2000, 100, 2800, 700}));
}

} // namespace
