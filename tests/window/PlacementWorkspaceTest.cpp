// Window placements of simulated programs' windows: workspace coordinates beside a taskbar on
// the left, tool windows in screen coordinates, the show commands and flags, the track sizes a
// resizable window keeps, and WM_GETMINMAXINFO as the system fills it.
#include "WindowFixture.h"

#include <sim/Desktop.h>

#include <string>

namespace {

// The main monitor has the taskbar on its left; the side monitor (from x = 3840) has none.
const char* kLeftTaskbarDesk = R"(<machine name="left-taskbar">
  <displays taskbar-height="48" taskbar-edge="left">
    <adapter sources="2">
      <monitor id="main" mode="3840x2160@60" x="0" y="0"><modes>3840x2160@60</modes></monitor>
      <monitor id="side" mode="1920x1080@60" x="3840" y="0"><modes>1920x1080@60</modes></monitor>
    </adapter>
  </displays>
  <desktop>
    <process image="C:\Apps\editor.exe">
      <window class="Editor" left="148" top="100" right="948" bottom="700" style="0x14CF0000"/>
      <window class="SideEditor" left="4000" top="100" right="4800" bottom="700" style="0x14CF0000"/>
      <window class="Palette" left="100" top="100" right="400" bottom="500" style="0x14CF0000" ex-style="0x80"/>
      <window class="Bounded" left="300" top="300" right="700" bottom="600" style="0x14CF0000"
              min-track="300x200" max-track="500x400"/>
      <window class="Fixed" left="300" top="300" right="700" bottom="600" style="0x14C80000" max-track="500x400"/>
    </process>
    <process image="C:\Apps\frozen.exe" hung="true">
      <window class="Frozen" left="100" top="100" right="500" bottom="400" style="0x14CF0000"/>
    </process>
  </desktop>
</machine>)";

// Edge-by-edge equality, so the tests can compare rectangles inside EXPECT_TRUE. A mismatch
// reports only the expression, not the two rectangles.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Point equality for the MINMAXINFO fields, used in the same way as the rectangle comparison
// above.
bool operator==(const POINT& a, const POINT& b)
{
    return a.x == b.x && a.y == b.y;
}

// Every test in this fixture starts on the left-taskbar machine, so Editor, SideEditor, Palette,
// Bounded, Fixed and Frozen are already on the desktop where the description puts them.
class PlacementWorkspaceTest : public test::WindowTest {
protected:
    PlacementWorkspaceTest() : WindowTest(kFast, kLeftTaskbarDesk) {}

    // Finds a window by class name with any title. Each class occurs once in the description, so
    // the match is unambiguous.
    static HWND windowOf(const wchar_t* className) { return FindWindowW(className, nullptr); }

    static WINDOWPLACEMENT placementOf(HWND window)
    {
        // The aggregate initialiser sets `length`, the first member, and zeroes the rest. Without
        // that length, GetWindowPlacement fails with ERROR_INVALID_PARAMETER, as
        // WrongSizesAndHandlesFailWithWindowsErrors shows.
        WINDOWPLACEMENT placement{sizeof placement};
        // EXPECT rather than ASSERT, because this helper returns a value. On failure the test goes
        // on with the zeroed placement, and the caller's comparison fails too.
        EXPECT_TRUE(GetWindowPlacement(window, &placement));
        return placement;
    }

    // The min and max positions stay zero. `normal` is taken in workspace coordinates for ordinary
    // top-level windows and in screen coordinates for the tool window. The result is returned so
    // that callers can assert success or expect refusal.
    static BOOL place(HWND window, RECT normal, UINT showCmd, UINT flags = 0)
    {
        WINDOWPLACEMENT placement{sizeof placement};
        placement.flags = flags;
        placement.showCmd = showCmd;
        placement.rcNormalPosition = normal;
        return SetWindowPlacement(window, &placement);
    }

    // Screen coordinates. On failure the rectangle stays all zero, and the comparisons that follow
    // fail.
    static RECT rectOf(HWND window)
    {
        RECT rect{};
        GetWindowRect(window, &rect);
        return rect;
    }
};

TEST_F(PlacementWorkspaceTest, TopLevelWindowsArePlacedInWorkspaceCoordinatesToolWindowsOnTheScreen)
{
    struct Case {
        const wchar_t* window;
        RECT readsBefore;
        RECT placed;
        RECT onScreen;
    };
    // The rectangles in each case are given in this order: read before, then placed, then on
    // screen. For Editor, screen left 148 reads as 148 - 48 = 100, and a placed left of 200 lands
    // at 248. Palette lies on the main monitor, yet it reads and places with no offset.
    const Case cases[] = {
        // Workspace x is screen x - 48 beside the taskbar.
        {L"Editor", RECT{100, 100, 900, 700}, RECT{200, 50, 1000, 650}, RECT{248, 50, 1048, 650}},
        // The side monitor has no taskbar: its offset is 0.
        {L"SideEditor", RECT{4000, 100, 4800, 700}, RECT{4100, 100, 4900, 700}, RECT{4100, 100, 4900, 700}},
        {L"Palette", RECT{100, 100, 400, 500}, RECT{60, 60, 360, 460}, RECT{60, 60, 360, 460}},
    };
    for (const Case& c : cases) {
        // Narrows the wide class name one char at a time for the trace label. This is only sound
        // because the class names are ASCII.
        SCOPED_TRACE(std::string(c.window, c.window + wcslen(c.window)));
        const HWND window = windowOf(c.window);
        EXPECT_TRUE(placementOf(window).rcNormalPosition == c.readsBefore);
        // ASSERT, so a refused placement ends the loop before the screen checks would report
        // misleading follow-on failures.
        ASSERT_TRUE(place(window, c.placed, SW_SHOWNORMAL));
        EXPECT_TRUE(rectOf(window) == c.onScreen);
        EXPECT_TRUE(placementOf(window).rcNormalPosition == c.placed) << "a round trip reads back what was placed";
    }
}

TEST_F(PlacementWorkspaceTest, EachShowCommandTakesEffect)
{
    struct Case {
        UINT showCmd;
        UINT flags;
        UINT readsBack;
    };
    const HWND window = windowOf(L"Editor");
    // The cases run in order on one window, so each show command acts on the state the previous
    // one left. The three commands are maximise, restore and minimise. The async flag changes
    // nothing that is read back.
    for (const Case& c : {Case{SW_MAXIMIZE, 0, SW_SHOWMAXIMIZED}, Case{SW_RESTORE, 0, SW_SHOWNORMAL},
                          Case{SW_SHOWMINIMIZED, 0, SW_SHOWMINIMIZED}, Case{SW_SHOWNORMAL, 0, SW_SHOWNORMAL},
                          Case{SW_MINIMIZE, WPF_ASYNCWINDOWPLACEMENT, SW_SHOWMINIMIZED},
                          Case{SW_RESTORE, WPF_ASYNCWINDOWPLACEMENT, SW_SHOWNORMAL}}) {
        SCOPED_TRACE(c.showCmd);
        ASSERT_TRUE(place(window, RECT{100, 100, 900, 700}, c.showCmd, c.flags));
        EXPECT_EQ(placementOf(window).showCmd, c.readsBack);
        // The normal rectangle survives maximising and minimising unchanged.
        EXPECT_TRUE(placementOf(window).rcNormalPosition == (RECT{100, 100, 900, 700}));
    }
    ASSERT_TRUE(place(window, RECT{100, 100, 900, 700}, SW_MAXIMIZE));
    // The taskbar sits on the left, so the main monitor's work area runs from x = 48 to 3840 and
    // covers the full 2160 height.
    EXPECT_TRUE(rectOf(window) == (RECT{48, 0, 3840, 2160})) << "maximised into the work area";
}

TEST_F(PlacementWorkspaceTest, AWindowPlacedMinimisedWithRestoreToMaximizedComesBackMaximised)
{
    const HWND window = windowOf(L"Editor");
    // The window starts minimised with the flag set. The first SW_RESTORE then goes to maximised,
    // and only a second SW_RESTORE reaches the normal place.
    ASSERT_TRUE(place(window, RECT{100, 100, 900, 700}, SW_SHOWMINIMIZED, WPF_RESTORETOMAXIMIZED));
    EXPECT_TRUE(IsIconic(window));
    EXPECT_EQ(placementOf(window).flags, UINT(WPF_RESTORETOMAXIMIZED));
    ShowWindow(window, SW_RESTORE);
    EXPECT_TRUE(IsZoomed(window));
    ShowWindow(window, SW_RESTORE);
    // Workspace (100, 100, 900, 700) shifted by the 48-pixel taskbar.
    EXPECT_TRUE(rectOf(window) == (RECT{148, 100, 948, 700}));

    // Without the flag it comes back to its normal place.
    ASSERT_TRUE(place(window, RECT{100, 100, 900, 700}, SW_SHOWMINIMIZED));
    // A placement without the flag clears the flag that the previous placement set.
    EXPECT_EQ(placementOf(window).flags, 0u);
    ShowWindow(window, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(window));
    EXPECT_TRUE(rectOf(window) == (RECT{148, 100, 948, 700}));

    // Minimising a maximised window remembers it, as Windows does.
    ShowWindow(window, SW_MAXIMIZE);
    ShowWindow(window, SW_MINIMIZE);
    // Minimising from maximised sets the flag on its own, with no placement call involved.
    EXPECT_EQ(placementOf(window).flags, UINT(WPF_RESTORETOMAXIMIZED));
    OpenIcon(window);
    EXPECT_TRUE(IsZoomed(window));
    // A placement that restores it without the flag brings it back to its normal place.
    ShowWindow(window, SW_MINIMIZE);
    // An explicit placement with flags 0 overrides the flag that was remembered while minimised.
    ASSERT_TRUE(place(window, RECT{100, 100, 900, 700}, SW_RESTORE));
    EXPECT_FALSE(IsZoomed(window));
    EXPECT_TRUE(rectOf(window) == (RECT{148, 100, 948, 700}));
}

TEST_F(PlacementWorkspaceTest, AResizableWindowKeepsItsSizeWithinItsTrackSizes)
{
    const HWND bounded = windowOf(L"Bounded");
    // Bounded keeps 300x200 to 500x400. The 800x600 request is clamped to 500x400 with its left
    // and top kept, which gives (100, 100, 600, 500).
    ASSERT_TRUE(place(bounded, RECT{100, 100, 900, 700}, SW_SHOWNORMAL));
    EXPECT_TRUE(placementOf(bounded).rcNormalPosition == (RECT{100, 100, 600, 500}));
    // The 100x50 request is raised to the 300x200 minimum, which gives (100, 100, 400, 300).
    ASSERT_TRUE(place(bounded, RECT{100, 100, 200, 150}, SW_SHOWNORMAL));
    EXPECT_TRUE(placementOf(bounded).rcNormalPosition == (RECT{100, 100, 400, 300}));
    // SetWindowPos takes screen coordinates and is clamped as well. A width of 1000 becomes 500
    // and a height of 50 becomes 200, at (10, 20).
    ASSERT_TRUE(SetWindowPos(bounded, nullptr, 10, 20, 1000, 50, SWP_NOZORDER));
    EXPECT_TRUE(rectOf(bounded) == (RECT{10, 20, 510, 220}));
    // Without a sizing border nothing keeps it within them.
    const HWND fixed = windowOf(L"Fixed");
    ASSERT_TRUE(place(fixed, RECT{100, 100, 900, 700}, SW_SHOWNORMAL));
    // Fixed has a max-track of 500x400, yet its 800x600 placement stays as asked.
    EXPECT_TRUE(placementOf(fixed).rcNormalPosition == (RECT{100, 100, 900, 700}));
}

TEST_F(PlacementWorkspaceTest, WrongSizesAndHandlesFailWithWindowsErrors)
{
    const HWND window = windowOf(L"Editor");
    // Zero length. Both the get and the set call are refused for that alone.
    WINDOWPLACEMENT placement{};
    SetLastError(0);
    EXPECT_FALSE(GetWindowPlacement(window, &placement));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(SetWindowPlacement(window, &placement));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // No error code is checked for the null pointer, only the refusal.
    EXPECT_FALSE(SetWindowPlacement(window, nullptr));
    // A showCmd of 99 is not a show command.
    EXPECT_FALSE(place(window, RECT{0, 0, 100, 100}, 99));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(rectOf(window) == (RECT{148, 100, 948, 700})) << "a refused placement changes nothing";
    // The length is made valid here, so the bad handle is the only remaining fault.
    placement.length = sizeof placement;
    EXPECT_FALSE(GetWindowPlacement(reinterpret_cast<HWND>(uintptr_t{0x4444}), &placement));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(PlacementWorkspaceTest, MinMaxInfoAnswersTheDocumentedDefaultsOrTheWindowsOwnTrackSizes)
{
    // The virtual screen is 5760 x 2160; the largest track size adds a sizing frame (8) each side.
    struct Case {
        const wchar_t* window;
        POINT minTrack, maxTrack, maxSize, maxPosition;
    };
    // Each case lists min track, max track, max size and max position. The max track is 5760 + 2 *
    // 8 = 5776 by 2160 + 16 = 2176. Max size and max position come from the window's own monitor.
    // For Editor that is 3840 - 48 = 3792 wide at x = 48. For SideEditor it is 1920x1080 at (0, 0)
    // relative to its monitor. Bounded's own track sizes replace only the two track fields.
    const Case cases[] = {
        {L"Editor", POINT{136, 39}, POINT{5776, 2176}, POINT{3792, 2160}, POINT{48, 0}},
        {L"SideEditor", POINT{136, 39}, POINT{5776, 2176}, POINT{1920, 1080}, POINT{0, 0}},
        {L"Bounded", POINT{300, 200}, POINT{500, 400}, POINT{3792, 2160}, POINT{48, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window, c.window + wcslen(c.window)));
        MINMAXINFO info{};
        // Starts at 1, so the zero expected below proves that a reply was actually written.
        DWORD_PTR result = 1;
        ASSERT_TRUE(SendMessageTimeoutW(windowOf(c.window), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info),
                                        SMTO_ABORTIFHUNG, 1000, &result));
        EXPECT_EQ(result, 0u);
        EXPECT_TRUE(info.ptMinTrackSize == c.minTrack);
        EXPECT_TRUE(info.ptMaxTrackSize == c.maxTrack);
        EXPECT_TRUE(info.ptMaxSize == c.maxSize);
        EXPECT_TRUE(info.ptMaxPosition == c.maxPosition);
    }
    // The system metrics agree with the defaults in the cases above.
    EXPECT_EQ(GetSystemMetrics(SM_CXMINTRACK), 136);
    EXPECT_EQ(GetSystemMetrics(SM_CYMAXTRACK), 2176);
    // SendMessageW answers alike.
    MINMAXINFO info{};
    SendMessageW(windowOf(L"Bounded"), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_TRUE(info.ptMaxTrackSize == (POINT{500, 400}));
}

TEST_F(PlacementWorkspaceTest, MinMaxInfoOfAHungProgramTimesOutAndANullRecordIsRefused)
{
    MINMAXINFO info{};
    DWORD_PTR result = 0;
    SetLastError(0);
    // Frozen's process is marked hung, so SMTO_ABORTIFHUNG returns FALSE with ERROR_TIMEOUT
    // instead of a reply.
    EXPECT_FALSE(SendMessageTimeoutW(windowOf(L"Frozen"), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info),
                                     SMTO_ABORTIFHUNG, 1000, &result));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
    // A null record is refused with ERROR_NOACCESS, even for a responsive window.
    EXPECT_FALSE(SendMessageTimeoutW(windowOf(L"Editor"), WM_GETMINMAXINFO, 0, 0, SMTO_ABORTIFHUNG, 1000, &result));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOACCESS));
}

TEST(PlacementDescription, TrackSizesOfZeroOrLessOrNoSizeAreRefused)
{
    // The sizes cover a zero width, a negative height, no numbers, a missing height and a third
    // number. All of them must be refused.
    for (const char* size : {"0x100", "100x-5", "wide", "100x", "100x100x3"}) {
        SCOPED_TRACE(size);
        test::ScopedMachine scoped(1.0, std::string(R"(<machine name="m"><desktop><process image="C:\a.exe">)") +
                                            R"(<window class="W" max-track=")" + size +
                                            R"("/></process></desktop></machine>)");
        try {
            // The description is parsed when the Desktop component is built, so the refusal
            // surfaces here as an exception. An exception of any other type escapes the catch and
            // fails the test.
            scoped.machine().component<sim::Desktop>();
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            // The message must name the attribute that was rejected.
            EXPECT_NE(std::string(error.what()).find("max-track"), std::string::npos) << error.what();
        }
    }
}

} // namespace
