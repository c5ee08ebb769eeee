// The presenter's window commands on the simulated window manager, the preferences it follows,
// dragging by the page, DPI changes, and which links the page may open.
#include "UiFixture.h"

#include <DataEventArgs.h>
#include <SystemEventId.h>
#include <WmNotificationArgs.h>

#include <IAppSync.h>
#include <dragdrop/DragDropHelper.h>

#include <sim/DragAndDrop.h>
#include <sim/ShellLaunches.h>

#include <ole2.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <list>
#include <map>
#include <utility>

namespace {

// The default desk: one 1920 x 1080 monitor whose work area ends 48 pixels above its bottom.
constexpr LONG kWorkRight = 1920;
// Tray-corner placements put the window's right and bottom edges on these two values; the height
// at 1032, not 1080, shows the 48-pixel strip is left out.
constexpr LONG kWorkBottom = 1032;

// Every test starts with the product running and one dialog open whose zoom helper is a FakeZoom,
// so zoom() is valid unless a test replaces or drops it.
class WindowCommandsTest : public test::UiTest {
protected:
    void SetUp() override
    {
        startProduct();
        openDialog();
    }

    // Page script calls the external object's "call" with the member and a comma-separated
    // argument text. The pump then handles what the command queued on the dialog's thread, such as
    // system commands, so the checks after it see the outcome.
    void command(const wchar_t* member, const wchar_t* arguments = L"")
    {
        external(L"call", {member, arguments});
        pump();
    }

    // Screen coordinates with exclusive right and bottom, so the width is right - left.
    RECT rect()
    {
        RECT r{};
        GetWindowRect(dialog().hwnd(), &r);
        return r;
    }

    // Sets the window directly through Win32, not through the presenter, so no zoom helper sees it
    // and FakeZoom::moves stays unchanged.
    void place(int x, int y, int width, int height)
    {
        SetWindowPos(dialog().hwnd(), nullptr, x, y, width, height, SWP_NOZORDER);
    }

    // The window commands without a zoom helper act on the window directly.
    void dropZoomHelper() { presenter().setZoomHelper(nullptr); }
};

MATCHER_P4(IsRect, left, top, right, bottom, "")
{
    return arg.left == left && arg.top == top && arg.right == right && arg.bottom == bottom;
}

TEST_F(WindowCommandsTest, SizeAndPlaceTheWindow)
{
    dropZoomHelper();
    place(100, 50, 1335, 852);
    struct Case {
        const wchar_t* member;
        const wchar_t* arguments;
        RECT expected;
    };
    // The cases run in order on the same window, each from where the previous left it. For
    // example, centring the 800 x 600 window on the 1920 x 1032 work area gives left (1920 - 800)
    // / 2 = 560 and top (1032 - 600) / 2 = 216. adjust_pos from 1500,900 pulls the right edge back
    // to 1920 (left 1120) and the bottom to 1032 (top 432).
    const Case cases[] = {
        {L"this.resize", L"800,600", {100, 50, 900, 650}},
        {L"this.set_pos", L"10,20,0,0", {10, 20, 810, 620}},      // moves, keeps the size
        {L"this.set_pos", L"30,40,800,0", {30, 40, 830, 40}},     // one non-zero size sizes both
        {L"this.resize", L"800,600", {30, 40, 830, 640}},
        {L"this.center", L"", {560, 216, 1360, 816}},             // on the work area
        {L"this.set_pos", L"1500,900,0,0", {1500, 900, 2300, 1500}},
        {L"this.adjust_pos", L"", {1120, 432, 1920, 1032}},       // back inside the work area
        {L"this.set_pos", L"-50,100,0,0", {-50, 100, 750, 700}},
        {L"this.adjust_pos", L"", {0, 100, 800, 700}},
    };
    for (const Case& c : cases) {
        command(c.member, c.arguments);
        EXPECT_THAT(rect(), IsRect(c.expected.left, c.expected.top, c.expected.right, c.expected.bottom))
            << std::string(c.member, c.member + wcslen(c.member));
    }
}

// However large or far a page asks, the window stays within what the desktop (1920 x 1080) holds.
TEST_F(WindowCommandsTest, SizesAndPlacesFromThePageAreKeptToTheDesktop)
{
    dropZoomHelper();
    place(100, 50, 800, 600);
    struct Case {
        const wchar_t* member;
        const wchar_t* arguments;
        RECT expected;
    };
    // Sizes are held to 1920 x 1080, and positions to within one pixel less than the desktop each
    // way. So set_pos 99999999,-99999999 lands at 1919,-1079 and the window's last column and row
    // still touch the desktop. 4294967295 also ends as 1920 x 1080.
    const Case cases[] = {
        {L"this.resize", L"99999999,99999999", {100, 50, 2020, 1130}},
        {L"this.set_pos", L"99999999,-99999999,0,0", {1919, -1079, 3839, 1}},
        {L"this.set_pos", L"-99999999,99999999,4294967295,4294967295", {-1919, 1079, 1, 2159}},
        {L"this.set_pos", L"10,20,640,480", {10, 20, 650, 500}},
    };
    for (const Case& c : cases) {
        command(c.member, c.arguments);
        EXPECT_THAT(rect(), IsRect(c.expected.left, c.expected.top, c.expected.right, c.expected.bottom))
            << std::string(c.member, c.member + wcslen(c.member)) << " "
            << std::string(c.arguments, c.arguments + wcslen(c.arguments));
    }
    // Out-of-range values do not destroy the window.
    EXPECT_TRUE(IsWindow(dialog().hwnd()));
}

// With the zoom helper in place, the presenter passes the same bounds to moveWindow. resize sends
// position 0,0 with SWP_NOMOVE, and set_pos sends the kept position and size.
TEST_F(WindowCommandsTest, SizesAndPlacesGivenToTheZoomHelperAreKeptToTheDesktopToo)
{
    command(L"this.resize", L"99999999,99999999");
    command(L"this.set_pos", L"-99999999,99999999,4294967295,4294967295");
    EXPECT_EQ(zoom().moves, (std::vector<std::vector<int>>{{0, 0, 1920, 1080, SWP_NOMOVE | SWP_NOZORDER},
                                                           {-1919, 1079, 1920, 1080, SWP_NOZORDER}}));
}

// Centring gives (1920 - 2000) / 2 = -40 and (1032 - 1200) / 2 = -84, and both are taken as 0, the
// work area's top-left corner.
TEST_F(WindowCommandsTest, AWindowLargerThanTheWorkAreaCentresOnItsCorner)
{
    dropZoomHelper();
    place(300, 300, 2000, 1200);
    command(L"this.center");
    EXPECT_THAT(rect(), IsRect(0, 0, 2000, 1200));
}

// Only commands that carry a size go through FakeZoom::moveWindow, so two moves are recorded.
// set_pos with zero sizes moves the window itself.
TEST_F(WindowCommandsTest, WithAZoomHelperTheSizeGoesThroughIt)
{
    command(L"this.resize", L"800,600");
    command(L"this.set_pos", L"10,20,640,480");
    command(L"this.set_pos", L"5,6,0,0");
    EXPECT_EQ(zoom().moves, (std::vector<std::vector<int>>{{0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER},
                                                           {10, 20, 640, 480, SWP_NOZORDER}}));
    EXPECT_EQ(rect().left, 5); // a plain move does not
}

TEST_F(WindowCommandsTest, TheTrayCornerIsTheWorkAreasBottomRight)
{
    dropZoomHelper();
    // A fresh FakeZoom, owned by the presenter, replaces the one the dialog opened with, so its
    // zoom is 100 and its scales are 1.0.
    presenter().setZoomHelper(new test::FakeZoom());
    place(100, 100, 800, 600);
    // 800 x 600 placed so its bottom right meets the work area's: 1120,432 - 1920,1032.
    command(L"this.tasktray_corner");
    EXPECT_THAT(rect(), IsRect(kWorkRight - 800, kWorkBottom - 600, kWorkRight, kWorkBottom));
    command(L"this.tasktray_update");
    // After tasktray_update the window measures 400 x 300 and stays against the same corner.
    EXPECT_THAT(rect(), IsRect(kWorkRight - 400, kWorkBottom - 300, kWorkRight, kWorkBottom));
}

TEST_F(WindowCommandsTest, MinimiseMaximiseRestoreAndCloseAreSystemCommands)
{
    // The window must be shown before minimising and maximising can change IsIconic and IsZoomed.
    ShowWindow(dialog().hwnd(), SW_SHOW);
    command(L"this.min_window");
    EXPECT_TRUE(IsIconic(dialog().hwnd()));
    command(L"this.max_window");
    EXPECT_TRUE(IsZoomed(dialog().hwnd()));
    command(L"this.restore_window");
    EXPECT_FALSE(IsZoomed(dialog().hwnd()));
    EXPECT_FALSE(IsIconic(dialog().hwnd()));
    command(L"this.minimize");
    EXPECT_TRUE(IsIconic(dialog().hwnd()));
    command(L"this.close");
    // Each command reaches the dialog as a WM_SYSCOMMAND, recorded in order. SC_CLOSE leads to
    // exactly one WM_CLOSE, which ends the dialog.
    EXPECT_EQ(dialog().systemCommands,
              (std::vector<WPARAM>{SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE, SC_MINIMIZE, SC_CLOSE}));
    EXPECT_EQ(dialog().closes, 1);
    EXPECT_TRUE(dialog().isEnded());
}

TEST_F(WindowCommandsTest, ShowAndHide)
{
    command(L"this.show");
    EXPECT_TRUE(IsWindowVisible(dialog().hwnd()));
    command(L"this.hide");
    EXPECT_FALSE(IsWindowVisible(dialog().hwnd()));
}

TEST_F(WindowCommandsTest, ThePageOpensOnlyWebAddresses)
{
    // Only http and https addresses are launched, with verb "open", directory "." and
    // SW_SHOWNORMAL. The program path and the file address are refused and logged.
    command(L"this.link", L"https://support.example.com/monovue");
    command(L"this.link", L"http://example.com");
    command(L"this.link", L"C:\\Windows\\System32\\cmd.exe");
    command(L"this.link", L"file:///C:/Users/Anna/secret.txt");
    // Members are matched case-sensitively, so "this.LINK" launches nothing and the launch count
    // stays 2.
    command(L"this.LINK", L"https://example.com/case"); // the member is exact
    const auto launches = machine().component<sim::ShellLaunches>().launches();
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].file, L"https://support.example.com/monovue");
    EXPECT_EQ(launches[0].verb, L"open");
    EXPECT_EQ(launches[0].directory, L".");
    EXPECT_EQ(launches[0].show, SW_SHOWNORMAL);
    EXPECT_EQ(launches[1].file, L"http://example.com");
    const auto lines = debugLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        L"[OpenWebLink] not an http or https address, not opened: C:\\Windows\\System32\\cmd.exe\n"),
              lines.end());
}

TEST_F(WindowCommandsTest, TheWindowFollowsAlwaysOnTopAndTransparency)
{
    // Fires a data event from the preferences plug-in id carrying only the key. The presenter then
    // reads the value from FakePreferences, so the static field must be set before each fire.
    auto fire = [this](const wchar_t* key) {
        VMK::DataEventArgs args(key);
        product().fireDataEvent(VMK::kPreferencePluginId, &args);
    };
    HWND window = dialog().hwnd();
    test::FakePreferences::alwaysOnTop = true;
    fire(L"always_on_top");
    EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    test::FakePreferences::alwaysOnTop = false;
    fire(L"always_on_top");
    EXPECT_FALSE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);

    // Any value under 255 makes the window layered with that alpha and LWA_ALPHA.
    test::FakePreferences::transparency = 200;
    fire(L"transparency");
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(window, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 200);
    EXPECT_EQ(flags, DWORD(LWA_ALPHA));
    // These fields are static and outlive the test, so they end at their defaults, 255 and false,
    // for the tests that follow.
    test::FakePreferences::transparency = 255;
    fire(L"transparency");
    EXPECT_FALSE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
}

TEST_F(WindowCommandsTest, ThePageDragsTheWindowWithTheCursor)
{
    place(100, 100, 800, 600);
    // dragmove captures the mouse from this cursor position. Each later WM_MOUSEMOVE moves the
    // window by the cursor's offset: +30,-10 takes 100,100 to 130,90.
    SetCursorPos(400, 300);
    command(L"this.dragmove");
    EXPECT_EQ(GetCapture(), dialog().hwnd());
    SetCursorPos(430, 290);
    PostMessageW(dialog().hwnd(), WM_MOUSEMOVE, 0, 0);
    pump();
    EXPECT_THAT(rect(), IsRect(130, 90, 930, 690));
    // Releasing the button ends the capture, so the move at 500,500 afterwards leaves the window
    // where it was.
    PostMessageW(dialog().hwnd(), WM_LBUTTONUP, 0, 0);
    pump();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(zoom().dpiChanges, 1); // the drag's end re-zooms for the monitor it ended on
    SetCursorPos(500, 500);
    PostMessageW(dialog().hwnd(), WM_MOUSEMOVE, 0, 0);
    pump();
    EXPECT_THAT(rect(), IsRect(130, 90, 930, 690));
}

TEST_F(WindowCommandsTest, DpiAndDisplayChangesReZoomOnTheDialogsThread)
{
    // The events are fired from the test's thread and reach the zoom helper only once the dialog's
    // thread handles its queue: 0 before the pump, and one onDpiChanged each for the DPI and
    // display changes.
    VMK::WmNotificationArgs dpi(WM_DPICHANGED, MAKEWPARAM(144, 144), 0);
    product().fireSystemEvent(VMK::kDpiChanged, &dpi);
    VMK::WmNotificationArgs display(WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080));
    product().fireSystemEvent(VMK::kDisplayChanged, &display);
    EXPECT_EQ(zoom().dpiChanges, 0);
    pump();
    EXPECT_EQ(zoom().dpiChanges, 2);
}

} // namespace

namespace {

// Each drop's file list, in order; cleared in SetUp and before every droppedAt.
std::vector<std::list<std::wstring>> g_droppedFiles;

// Has the FilesDroppedCallback shape; the icons are ignored.
void recordDroppedFiles(const std::list<std::wstring>& files, const std::map<std::wstring, HICON>&)
{
    g_droppedFiles.push_back(files);
}

// The page's drop area and the window that takes drops, as the page sets them through the
// presenter.
class DropAreaCommandsTest : public WindowCommandsTest {
protected:
    void SetUp() override
    {
        // Drag-and-drop registration needs OLE on this thread, so it starts before the base SetUp
        // opens the dialog.
        OleInitialize(nullptr);
        WindowCommandsTest::SetUp();
        g_droppedFiles.clear();
        // Installs the recorder and keeps the receiver it replaces, which TearDown puts back.
        keptReceiver_ = std::exchange(VMK::g_filesDropped, &recordDroppedFiles);
    }
    void TearDown() override
    {
        VMK::g_filesDropped = keptReceiver_;
        OleUninitialize();
    }

    // A window of the page's own at the top of the desk, with `depth` first children below it,
    // each filling its parent; the innermost one.
    HWND windowChain(int depth, HWND& outer)
    {
        // A popup owned by the dialog at 300,200, 400 x 300, so drags can aim at known screen
        // points.
        outer = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 300, 200, 400, 300, dialog().hwnd(), nullptr,
                                nullptr, nullptr);
        HWND innermost = outer;
        // With depth 0 the outer window is itself the innermost one.
        for (int level = 0; level < depth; ++level)
            innermost = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, innermost, nullptr,
                                        nullptr, nullptr);
        return innermost;
    }

    // A program dragged from outside onto the point (relative to `window`) and released there.
    bool droppedAt(HWND window, int x, int y)
    {
        // The drag path starts 40 pixels above and left of the window, outside it. It enters one
        // pixel inside its corner and ends at the target, where it is released; the pump lets the
        // drop be handled.
        RECT place{};
        GetWindowRect(window, &place);
        g_droppedFiles.clear();
        const sim::DragOutcome outcome = machine().component<sim::DragAndDrop>().drag(
            {{L"C:\\Games\\Racer.exe", L"Racer"}},
            {{place.left - 40, place.top - 40}, {place.left + 1, place.top + 1}, {place.left + x, place.top + y}});
        pump();
        // True only for an accepted drop that delivered exactly one list holding the path, which
        // the receiver gets in lower case.
        return outcome.dropped && g_droppedFiles == std::vector<std::list<std::wstring>>{{L"c:\\games\\racer.exe"}};
    }

    VMK::FilesDroppedCallback keptReceiver_ = nullptr;
};

TEST_F(DropAreaCommandsTest, TheHookedWindowIsTheInnermostChildOfTheOneGiven)
{
    auto& drags = machine().component<sim::DragAndDrop>();
    HWND outer = nullptr;
    HWND inner = windowChain(2, outer);
    // The handle goes as the decimal text of the window's pointer value. Two levels down, `inner`
    // is registered and `outer` is not.
    command(L"this.hook_dragdrop_handler", std::to_wstring(reinterpret_cast<uintptr_t>(outer)).c_str());
    EXPECT_TRUE(drags.isRegistered(reinterpret_cast<uintptr_t>(inner)));
    EXPECT_FALSE(drags.isRegistered(reinterpret_cast<uintptr_t>(outer)));
    // Area in the hooked window's coordinates; 50,50 lies inside 10,10 - 200,200.
    command(L"this.set_dragdrop_area", L"10,10,200,200");
    EXPECT_TRUE(droppedAt(inner, 50, 50));

    // Without a handle: the dialog's own innermost child, which takes the registration over.
    command(L"this.hook_dragdrop_handler", L"0");
    const HWND dialogInner = VMK::GetInnermostChild(dialog().hwnd());
    // Only one window holds the registration: hooking another revokes `inner`.
    EXPECT_TRUE(drags.isRegistered(reinterpret_cast<uintptr_t>(dialogInner)));
    EXPECT_FALSE(drags.isRegistered(reinterpret_cast<uintptr_t>(inner)));
}

TEST_F(DropAreaCommandsTest, TheAreaIsScaledByTheZoomOfEachAxisAndTruncated)
{
    // The page at 150 % across and 125 % down: its CSS pixels are more window pixels.
    zoom().zoom = 150;
    zoom().scaleX = 1.5;
    zoom().scaleY = 1.25;
    HWND outer = nullptr;
    HWND inner = windowChain(0, outer);
    command(L"this.hook_dragdrop_handler", std::to_wstring(reinterpret_cast<uintptr_t>(inner)).c_str());
    // 11,21 - 101,81 becomes 16.5,26.25 - 151.5,101.25: 16,26 - 151,101.
    command(L"this.set_dragdrop_area", L"11,21,101,81");
    // Both truncated corners count as inside, and one pixel beyond either edge on either axis is
    // outside.
    const struct {
        int x;
        int y;
        bool inside;
    } points[] = {
        {16, 26, true}, {151, 101, true}, {80, 60, true},
        {15, 26, false}, {16, 25, false}, {152, 101, false}, {151, 102, false},
    };
    for (const auto& point : points)
        EXPECT_EQ(droppedAt(inner, point.x, point.y), point.inside) << point.x << "," << point.y;

    // The area of zeros the page sends while it is hidden takes nothing.
    command(L"this.set_dragdrop_area", L"0,0,0,0");
    // A zero area accepts a drop even at the point that was inside before.
    EXPECT_FALSE(droppedAt(inner, 80, 60));
}

} // namespace
