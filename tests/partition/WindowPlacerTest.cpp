// Placing windows into zones: the invisible borders, the snapped-window record and the undo
// stack, windows that are only moved, maximised and minimised windows, the fallback to the plain
// zone, DPI-unaware programs, a move across monitors of different DPI, the taskbar on the left
// or top, and placements on fractions of a monitor.
#include "PlacementFixture.h"

#include <WindowClassification.h>

#include <sim/Displays.h>
#include <sim/Modules.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using test::edges;
using test::Edges;
using test::LocalService;
using test::ProgramWindow;

// Layout 1 (two halves) on the DELL with the taskbar below, zone parameters 0x101 and 0x102.
constexpr RECT kLeftHalf{0, 0, 1920, 2112};
// Starts one pixel after kLeftHalf ends, the gap neighbouring zones keep; 2112 is the height of
// the work area above the taskbar.
constexpr RECT kRightHalf{1921, 0, 3840, 2112};
// The high byte is the monitor and the low byte the zone, the packing of ZoneRecord::zoneId, so
// 0x101 is zone 1 of monitor 1.
constexpr INT_PTR kLeftZone = 0x101;
constexpr INT_PTR kRightZone = 0x102;

class WindowPlacerTest : public test::PlacementTest {
protected:
    // Created anew for each test from default traits: a resizable window, 400 x 300 as the
    // centring in the move-only tests shows.
    HWND window_ = createWindow({});
};

TEST_F(WindowPlacerTest, AResizableWindowFillsItsZoneWithItsInvisibleBordersAndIsRemembered)
{
    const RECT before = windowRect(window_);
    ASSERT_TRUE(placer().placeWindow(window_, kLeftZone, kLeftHalf, false));
    // The zone grows by the invisible borders, 7 pixels left, 8 right and 7 at the bottom with
    // none on top: {0, 0, 1920, 2112} becomes {-7, 0, 1928, 2119}.
    EXPECT_EQ(edges(windowRect(window_)), (Edges{-7, 0, 1928, 2119}));
    ASSERT_TRUE(placer().placeWindow(window_, kRightZone, kRightHalf, false));
    EXPECT_EQ(edges(windowRect(window_)), (Edges{1914, 0, 3847, 2119}));
    EXPECT_EQ(placementOf(window_).showCmd, UINT{SW_SHOWNORMAL});

    // Two placements leave one record per window, overwritten by the second, while the undo stack
    // gets an entry for each.
    ASSERT_EQ(state.snapped.count(window_), 1u);
    const VMK::SnappedWindow& record = state.snapped.at(window_);
    EXPECT_EQ(edges(record.preSnap), edges(before)); // from before the first snap
    EXPECT_EQ(record.zoneParameter, kRightZone);
    EXPECT_EQ(record.layout, 1);
    EXPECT_EQ(edges(record.placed), (Edges{1914, 0, 3847, 2119}));
    // The top entry holds the rectangle before the latest placement, the left-half result, paired
    // with the latest zone; the bottom holds the original rectangle.
    ASSERT_EQ(state.undo.size(), 2u);
    EXPECT_EQ(state.undo.top()->window, window_);
    EXPECT_EQ(edges(state.undo.top()->rect), (Edges{-7, 0, 1928, 2119}));
    EXPECT_EQ(state.undo.top()->zoneParameter, kRightZone);
    EXPECT_EQ(edges(state.undo.bottom()->rect), edges(before));
}

TEST_F(WindowPlacerTest, SnappingToTheRectangleTheWindowHasChangesNothing)
{
    ASSERT_TRUE(placer().placeWindow(window_, kLeftZone, kLeftHalf, false));
    service.calls.clear();
    // Placing a window where it already is reports false, sends nothing and pushes no undo entry.
    EXPECT_FALSE(placer().placeWindow(window_, kLeftZone, kLeftHalf, false));
    EXPECT_TRUE(service.calls.empty());
    EXPECT_EQ(state.undo.size(), 1u);
}

TEST_F(WindowPlacerTest, TheHundredAndFirstPlacementDropsTheOldestUndoEntry)
{
    const RECT before = windowRect(window_);
    for (int placement = 0; placement < 101; ++placement) {
        // Alternating halves makes every placement a real change; a repeat of the same rectangle
        // would be refused and push nothing.
        const bool left = placement % 2 == 0;
        ASSERT_TRUE(placer().placeWindow(window_, left ? kLeftZone : kRightZone, left ? kLeftHalf : kRightHalf, false));
    }
    // The stack holds at most 100 entries: 101 pushes drop the oldest, the original rectangle, so
    // the bottom is the state before the second placement.
    EXPECT_EQ(state.undo.size(), 100u);
    EXPECT_NE(edges(state.undo.bottom()->rect), edges(before));
    EXPECT_EQ(edges(state.undo.bottom()->rect), (Edges{-7, 0, 1928, 2119})); // the first placement's result
}

TEST_F(WindowPlacerTest, WindowsThatAreNotResizedAreMovedAndCentredWithTheMoveOnlyFeature)
{
    ProgramWindow dialog;
    dialog.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    const HWND fixed = createWindow(dialog); // 400 x 300
    ASSERT_TRUE(placer().placeWindow(fixed, kRightZone, kRightHalf, false));
    // A window without WS_THICKFRAME is only moved to the zone's top-left corner with no borders:
    // 1921 + 400 = 2321 and 0 + 300 = 300.
    EXPECT_EQ(edges(windowRect(fixed)), (Edges{1921, 0, 2321, 300}));
    EXPECT_EQ(state.snapped.at(fixed).zoneParameter, kRightZone);
    EXPECT_EQ(edges(state.snapped.at(fixed).placed), (Edges{1921, 0, 2321, 300}));
    EXPECT_EQ(edges(state.undo.top()->rect), (Edges{100, 100, 500, 400}));

    // With flags 0x800 even the resizable window keeps its size and is centred in the zone: (1920
    // - 400) / 2 = 760 and (2112 - 300) / 2 = 906.
    partition.flags = 0x800;
    ASSERT_TRUE(placer().placeWindow(window_, kLeftZone, kLeftHalf, false));
    EXPECT_EQ(edges(windowRect(window_)), (Edges{760, 906, 1160, 1206}));
    EXPECT_EQ(state.undo.size(), 2u);
}

TEST_F(WindowPlacerTest, MaximisingKeepsAMinimisedWindowMinimisedUntilItsRestore)
{
    ProgramWindow maximised;
    maximised.state = sim::ShowState::Maximized;
    const HWND big = createWindow(maximised);
    // With the last argument true the window stays maximised while its normal position becomes the
    // bordered right half.
    ASSERT_TRUE(placer().placeWindow(big, kRightZone, kRightHalf, true));
    EXPECT_TRUE(IsZoomed(big));
    EXPECT_EQ(edges(placementOf(big).rcNormalPosition), (Edges{1914, 0, 3847, 2119}));

    ProgramWindow minimised;
    minimised.state = sim::ShowState::Minimized;
    const HWND small = createWindow(minimised);
    ASSERT_TRUE(placer().placeWindow(small, kLeftZone, kLeftHalf, true));
    // A minimised window stays minimised but is marked to restore maximised, so the restore below
    // shows where it was placed.
    EXPECT_TRUE(IsIconic(small));
    EXPECT_TRUE(placementOf(small).flags & WPF_RESTORETOMAXIMIZED);
    // desktop() takes the window as a 32-bit value, so the handle is narrowed through uintptr_t.
    desktop().restore(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(small)));
    EXPECT_TRUE(IsZoomed(small));
    EXPECT_EQ(edges(placementOf(small).rcNormalPosition), (Edges{-7, 0, 1928, 2119}));
    EXPECT_EQ(state.undo.size(), 2u);
}

TEST_F(WindowPlacerTest, AWindowThatEndsElsewhereIsSetToThePlainZone)
{
    // With the brand's 0x4000 the target ignores a minimum the window still keeps to.
    partition.flags = 0x4000;
    ProgramWindow wide;
    wide.minTrack = SIZE{600, 400};
    const HWND window = createWindow(wide);
    // The window's minimum width of 600 exceeds the 500-pixel target, so it cannot end where the
    // bordered target would put it.
    ASSERT_TRUE(placer().placeWindow(window, kLeftZone, {0, 0, 500, 500}, false));
    EXPECT_EQ(edges(windowRect(window)), (Edges{0, 0, 600, 500}));
    EXPECT_EQ(edges(state.snapped.at(window).placed), (Edges{0, 0, 600, 500}));
    // The last of the three calls sets the window to the plain zone without borders, while the
    // record keeps the rectangle the window actually has.
    ASSERT_EQ(service.calls.size(), 3u);
    EXPECT_EQ(service.calls.back().kind, LocalService::Kind::SetWindowPos);
    EXPECT_EQ(edges(service.calls.back().rect), (Edges{0, 0, 500, 500}));
}

TEST_F(WindowPlacerTest, BadInputIsRefusedWithNothingRemembered)
{
    const uint32_t process = startProgram();
    ProgramWindow hung;
    const HWND stuck = createWindow(process, hung);
    desktop().setHung(process, true);
    // Stepped: "at once" is measured in machine time, whatever a busy host makes of the call.
    clock().setStepped(true);
    const uint64_t before = clock().nowMs();
    // A hung window is refused without waiting on it: less than 50 ms of stepped machine time
    // pass.
    EXPECT_FALSE(placer().placeWindow(stuck, kLeftZone, kLeftHalf, false));
    EXPECT_LT(clock().nowMs() - before, uint64_t{50});

    const HWND gone = createWindow({});
    desktop().destroyWindow(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(gone)));
    EXPECT_FALSE(placer().placeWindow(gone, kLeftZone, kLeftHalf, false));
    EXPECT_FALSE(placer().placeWindow(window_, 0x901, kLeftHalf, false)); // monitor 9 has no work area
    EXPECT_FALSE(placer().placeOnFractions(window_, 9, 0.5f, 0, 0.5f, 1));
    // None of the four refusals left a snapped record, an undo entry or a service call.
    EXPECT_TRUE(state.snapped.empty());
    EXPECT_TRUE(state.undo.empty());
    EXPECT_TRUE(service.calls.empty());
}

TEST_F(WindowPlacerTest, AMoveOntoAMonitorOfAnotherDpiGoesToThePlainZoneFirstAndIsPlacedTenMillisecondsLater)
{
    // Only the AOC, monitor 2, changes to 144 DPI, so the window crosses from the DELL to a
    // monitor of another DPI.
    desktop().changeMonitorDpi(L"aoc-2270w", 144);
    const RECT aocLeftHalf{3840, 0, 4800, 1080};
    ASSERT_TRUE(placer().placeWindow(window_, 0x201, aocLeftHalf, false));
    // Crossing DPI takes three calls: a SetWindowPos to the plain zone, then two
    // SetWindowPlacement calls, the first at least 10 ms later.
    ASSERT_EQ(service.calls.size(), 3u);
    EXPECT_EQ(service.calls[0].kind, LocalService::Kind::SetWindowPos);
    EXPECT_EQ(edges(service.calls[0].rect), edges(aocLeftHalf));
    EXPECT_EQ(service.calls[1].kind, LocalService::Kind::SetWindowPlacement);
    EXPECT_GE(service.calls[1].atMs - service.calls[0].atMs, uint64_t{10});
    EXPECT_EQ(service.calls[2].kind, LocalService::Kind::SetWindowPlacement);
    // The borders are those of the DELL, where the window was when they were measured.
    EXPECT_EQ(edges(windowRect(window_)), (Edges{3833, 0, 4808, 1087}));

    service.calls.clear();
    ASSERT_TRUE(placer().placeWindow(window_, 0x202, {4801, 0, 5760, 1080}, false)); // the same monitor
    EXPECT_EQ(service.calls.front().kind, LocalService::Kind::SetWindowPlacement);
}

// A DPI-unaware program on a 144-DPI monitor of a Windows without GetDpiForWindow: Windows
// scales its window by 1.5, so it is given two thirds of the target. A process whose awareness
// cannot be asked is left as it is.
class UnawareProgramTest : public test::PlacementTest {
protected:
    // Registers user32.dll with MonitorFromWindow and GetMonitorInfoW but no GetDpiForWindow, then
    // switches the DELL to 144 DPI.
    UnawareProgramTest()
    {
        machine().component<sim::Modules>().add(
            L"user32.dll", {{"MonitorFromWindow", sim::entryPoint(&MonitorFromWindow)},
                            {"GetMonitorInfoW", sim::entryPoint(&GetMonitorInfoW)}});
        desktop().changeMonitorDpi(L"dell-s2817q", 144);
    }
};

TEST_F(UnawareProgramTest, AnUnawareWindowIsScaledDownOnlyWhenItsAwarenessIsKnown)
{
    // accessDenied makes the process impossible to open, so its awareness cannot be asked and the
    // window gets the full bordered rectangle.
    sim::Desktop::ProcessTraits denied;
    denied.accessDenied = true;
    struct Case {
        const char* what;
        sim::Desktop::ProcessTraits traits;
        Edges placed;
    };
    // Borders at 144 DPI: 9 left, 10 right, 9 down: {-9, 0, 1930, 2121}, 1939 x 2121.
    const Case cases[] = {
        {"unaware", {}, {-9, 0, 1283, 1414}},
        {"unaware, cannot be opened", denied, {-9, 0, 1930, 2121}},
    };
    // Each case runs its own editor process; the unaware result is two thirds of the bordered 1939
    // x 2121, truncated: 1939 * 2 / 3 = 1292, so -9 + 1292 = 1283, and 2121 * 2 / 3 = 1414.
    for (const Case& c : cases) {
        const HWND window = createWindow(startProgram(kEditor, c.traits), {});
        ASSERT_TRUE(placer().placeWindow(window, kLeftZone, kLeftHalf, false)) << c.what;
        EXPECT_EQ(edges(windowRect(window)), c.placed) << c.what;
    }
}

// The taskbar on the left or top: zones are fitted and bordered in screen pixels and only then
// turned into the workspace coordinates of placements.
class TaskbarBesideTest : public test::PlacementTest {
protected:
    // Puts a 48-pixel taskbar on the given edge, then refreshes the monitors so later placements
    // use the changed work area.
    void moveTaskbar(sim::TaskbarEdge edge)
    {
        machine().component<sim::Displays>().setTaskbar(edge, 48);
        refreshMonitors();
    }
};

TEST_F(TaskbarBesideTest, WithTheTaskbarOnTheLeftWindowsEndAtTheMonitorsRightEdge)
{
    moveTaskbar(sim::TaskbarEdge::Left);
    const RECT rightHalf{1945, 0, 3840, 2160};
    const HWND window = createWindow({});
    // The work area starts at x = 48, yet the zone is bordered in screen pixels: 1945 - 7 = 1938
    // and 3840 + 8 = 3847.
    ASSERT_TRUE(placer().placeWindow(window, kRightZone, rightHalf, false));
    EXPECT_EQ(edges(windowRect(window)), (Edges{1938, 0, 3847, 2167}));

    ProgramWindow wide;
    wide.minTrack = SIZE{2000, 400};
    const HWND wideWindow = createWindow(wide);
    ASSERT_TRUE(placer().placeWindow(wideWindow, kRightZone, rightHalf, false));
    // A minimum width above the bordered zone's 1909 pixels keeps the right edge at 3847 and
    // widens the window leftwards to 1833.
    EXPECT_EQ(edges(windowRect(wideWindow)), (Edges{1833, 0, 3847, 2167}));

    ProgramWindow tool;
    tool.exStyle = WS_EX_TOOLWINDOW; // placed in screen coordinates
    const HWND toolWindow = createWindow(tool);
    ASSERT_TRUE(placer().placeWindow(toolWindow, kRightZone, rightHalf, false));
    EXPECT_EQ(edges(windowRect(toolWindow)), (Edges{1938, 0, 3847, 2167}));
}

TEST_F(TaskbarBesideTest, WithTheTaskbarOnTopTheBottomZoneGetsNoExtraPixel)
{
    moveTaskbar(sim::TaskbarEdge::Top);
    const HWND window = createWindow({});
    ASSERT_TRUE(placer().placeWindow(window, kLeftZone, {0, 48, 1920, 2160}, false));
    // The bottom edge gets the usual 7 border pixels: 2160 + 7 = 2167.
    EXPECT_EQ(edges(windowRect(window)), (Edges{-7, 48, 1928, 2167}));
}

TEST_F(TaskbarBesideTest, FractionsOfTheWorkAreaAreItsPixelsWithoutBorders)
{
    ProgramWindow maximised;
    maximised.state = sim::ShowState::Maximized;
    const HWND window = createWindow(maximised);
    // After the monitor come left, top, width and height as fractions of the work area: 0.5 of
    // 3840 gives x 1920 and a width of 1920.
    ASSERT_TRUE(placer().placeOnFractions(window, 1, 0.5f, 0.0f, 0.5f, 1.0f));
    // The maximised window is restored to normal, and the result has neither invisible borders nor
    // the one-pixel gap.
    EXPECT_FALSE(IsZoomed(window));
    EXPECT_EQ(edges(windowRect(window)), (Edges{1920, 0, 3840, 2112}));

    moveTaskbar(sim::TaskbarEdge::Left);
    ASSERT_TRUE(placer().placeOnFractions(window, 1, 0.5f, 0.0f, 0.5f, 1.0f));
    // The taskbar on the left shrinks the work area to 48..3840: 48 + 0.5 * 3792 = 1944.
    EXPECT_EQ(edges(windowRect(window)), (Edges{1944, 0, 3840, 2160}));
    // Fraction placements leave no snapped record and no undo entry.
    EXPECT_TRUE(state.snapped.empty());
    EXPECT_TRUE(state.undo.empty());
}

TEST_F(TaskbarBesideTest, OnFractionsAWindowThatIsNotResizedIsMovedOrCentred)
{
    ProgramWindow dialog;
    dialog.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU; // 400 x 300
    const HWND window = createWindow(dialog);
    ASSERT_TRUE(placer().placeOnFractions(window, 1, 0.25f, 0.5f, 0.5f, 0.5f));
    // The fixed-size dialog goes to the fraction's top-left corner, 0.25 * 3840 = 960 and 0.5 *
    // 2112 = 1056, keeping 400 x 300.
    EXPECT_EQ(edges(windowRect(window)), (Edges{960, 1056, 1360, 1356}));

    partition.flags = 0x800;
    const HWND resizable = createWindow({});
    ASSERT_TRUE(placer().placeOnFractions(resizable, 1, 0.25f, 0.5f, 0.5f, 0.5f));
    // With 0x800 the resizable window keeps 400 x 300, centred on (1920, 1056): 1920 - 200 = 1720
    // and 1056 - 150 = 906.
    EXPECT_EQ(edges(windowRect(resizable)), (Edges{1720, 906, 2120, 1206}));
    EXPECT_TRUE(state.undo.empty());
}

} // namespace
