// A window's placement and OpenIcon, on simulated programs' windows and the program's own.
#include "WindowFixture.h"

namespace {

using test::Recorder;

class WindowPlacementTest : public test::WindowTest {
protected:
    // length must equal sizeof before GetWindowPlacement will accept the struct. A failure is
    // recorded, but the partly filled struct is still returned.
    static WINDOWPLACEMENT placementOf(HWND window)
    {
        WINDOWPLACEMENT placement{sizeof placement};
        EXPECT_TRUE(GetWindowPlacement(window, &placement));
        return placement;
    }

    // Zero-initialised, so a failed GetWindowRect yields an empty rectangle.
    static RECT rectOf(HWND window)
    {
        RECT rect{};
        GetWindowRect(window, &rect);
        return rect;
    }
};

// RECT has no equality operator of its own. The tests wrap each comparison in extra parentheses so
// that the braced RECT's commas do not split the macro's argument.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(WindowPlacementTest, AMinimisedWindowKeepsItsRestoredPlaceUntilOpenIconRestoresIt)
{
    const HWND window = simulatedWindow(WS_OVERLAPPEDWINDOW, sim::Rect{100, 100, 500, 400});
    ASSERT_EQ(placementOf(window).showCmd, UINT(SW_SHOWNORMAL));
    ShowWindow(window, SW_MINIMIZE);
    const WINDOWPLACEMENT minimised = placementOf(window);
    EXPECT_EQ(minimised.showCmd, UINT(SW_SHOWMINIMIZED));
    EXPECT_TRUE((minimised.rcNormalPosition == RECT{100, 100, 500, 400}));
    // The minimised position is reported as -1.
    EXPECT_EQ(minimised.ptMinPosition.x, -1);

    // OpenIcon puts the window back at its remembered restored rectangle and makes it the
    // foreground window.
    ASSERT_TRUE(OpenIcon(window));
    EXPECT_FALSE(IsIconic(window));
    EXPECT_TRUE((rectOf(window) == RECT{100, 100, 500, 400}));
    EXPECT_EQ(GetForegroundWindow(), window);
}

TEST_F(WindowPlacementTest, SetWindowPlacementMovesTheRestoredPlaceAndSetsTheShowState)
{
    const HWND window = simulatedWindow(WS_OVERLAPPEDWINDOW, sim::Rect{100, 100, 500, 400});
    WINDOWPLACEMENT placement{sizeof placement};
    placement.showCmd = SW_SHOWMAXIMIZED;
    placement.rcNormalPosition = RECT{10, 20, 310, 220};
    // SW_SHOWMAXIMIZED maximises the window while recording the given rectangle as its restored
    // place, without moving it there.
    ASSERT_TRUE(SetWindowPlacement(window, &placement));
    EXPECT_TRUE(IsZoomed(window));
    EXPECT_TRUE((placementOf(window).rcNormalPosition == RECT{10, 20, 310, 220}));

    placement.showCmd = SW_SHOWNORMAL;
    placement.rcNormalPosition = RECT{30, 40, 330, 240};
    // With SW_SHOWNORMAL the window leaves the maximised state and takes the new rectangle at
    // once.
    ASSERT_TRUE(SetWindowPlacement(window, &placement));
    EXPECT_FALSE(IsZoomed(window));
    EXPECT_TRUE((rectOf(window) == RECT{30, 40, 330, 240}));

    // The program's own window learns of the move as from SetWindowPos.
    Recorder recorder;
    const HWND own = createWindow(recorder, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // The same placement applied to a recording window moves it, and its Recorder logs
    // WM_WINDOWPOSCHANGED.
    ASSERT_TRUE(SetWindowPlacement(own, &placement));
    EXPECT_TRUE((rectOf(own) == RECT{30, 40, 330, 240}));
    EXPECT_FALSE(recorder.messages(WM_WINDOWPOSCHANGED).empty());
}

TEST_F(WindowPlacementTest, APlacementOfTheWrongLengthOrForNoWindowIsRefused)
{
    const HWND window = simulatedWindow(WS_OVERLAPPEDWINDOW, sim::Rect{100, 100, 500, 400});
    // A zero length makes both calls fail, and the failed SetWindowPlacement leaves the window
    // where it was.
    WINDOWPLACEMENT placement{};
    EXPECT_FALSE(GetWindowPlacement(window, &placement));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    placement.rcNormalPosition = RECT{0, 0, 10, 10};
    EXPECT_FALSE(SetWindowPlacement(window, &placement));
    EXPECT_TRUE((rectOf(window) == RECT{100, 100, 500, 400}));
    placement.length = sizeof placement;
    // With a correct length, a handle that names no window fails with ERROR_INVALID_WINDOW_HANDLE,
    // and OpenIcon on it fails too.
    EXPECT_FALSE(SetWindowPlacement(reinterpret_cast<HWND>(uintptr_t{0x7FFFF0}), &placement));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(OpenIcon(reinterpret_cast<HWND>(uintptr_t{0x7FFFF0})));
}

} // namespace
