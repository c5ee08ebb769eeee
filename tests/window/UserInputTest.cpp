// The user's mouse and keyboard: which window a point falls on, a simulated program's window
// dragged and sized by its frame, the program's own windows getting mouse and key messages, the
// focus, the cursor shape and the foreground lock.
#include "WindowFixture.h"

#include <sim/HeldKeys.h>
#include <sim/MousePointer.h>

namespace {

using test::Recorder;
using sim::MouseButton;

// One WinEvent as recordEvent stores it. The object, child and thread arguments are dropped.
struct Event {
    DWORD event;
    HWND window;
    DWORD timeMs;
};

// Global, because the WinEvent callback receives no context pointer. The fixture constructor
// clears it so that each test sees only its own events.
std::vector<Event> g_events;

void CALLBACK recordEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG, LONG, DWORD, DWORD timeMs)
{
    g_events.push_back(Event{event, window, timeMs});
}

// Widens a 32-bit desktop handle to an HWND. handleOf below truncates back the other way, which is
// the form the desktop calls take for parents and destruction.
HWND toHwnd(uint32_t handle)
{
    return reinterpret_cast<HWND>(uintptr_t{handle});
}

uint32_t handleOf(HWND window)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
}

// EXPECTs success and returns an all-zero rectangle on failure.
RECT rectOf(HWND window)
{
    RECT rect{};
    EXPECT_TRUE(GetWindowRect(window, &rect));
    return rect;
}

class UserInputTest : public test::WindowTest {
protected:
    UserInputTest() { g_events.clear(); }

    // The simulated user's pointer. Its press, release and moveTo calls drive every mouse test.
    sim::MousePointer& mouse() { return machine().component<sim::MousePointer>(); }

    // Records the foreground, move/size and location-change events of simulated programs.
    void hookEvents()
    {
        // WINEVENT_SKIPOWNPROCESS drops events about this test process's own windows, so only
        // simulated programs' windows are recorded. The range also admits any system events whose
        // ids lie between foreground and move/size end.
        ASSERT_NE(SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_MOVESIZEEND, nullptr, recordEvent, 0, 0,
                                  WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS),
                  nullptr);
        // A separate hook, because the location-change id lies outside the system range above.
        ASSERT_NE(SetWinEventHook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE, nullptr, recordEvent, 0,
                                  0, WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS),
                  nullptr);
    }

    // Projects the events to their kinds, so their order can be compared as one vector.
    std::vector<DWORD> eventKinds() const
    {
        std::vector<DWORD> kinds;
        for (const Event& e : g_events)
            kinds.push_back(e.event);
        return kinds;
    }

    // Machine time passes between the user's steps without a busy host stretching it.
    void stepTime(DWORD ms) { Sleep(ms); }
};

TEST_F(UserInputTest, WindowFromPointFindsTheTopmostVisibleWindowThenItsChild)
{
    // The windows are created back to front, so `front` lies above `back` where they overlap.
    const HWND back = simulatedWindow(WS_OVERLAPPEDWINDOW, sim::Rect{0, 0, 800, 600});
    const HWND front = simulatedWindow(WS_OVERLAPPEDWINDOW, sim::Rect{400, 300, 1200, 900});
    const HWND child = simulatedWindow(WS_CHILD, sim::Rect{450, 350, 550, 450}, handleOf(front));
    simulatedWindow(WS_CHILD | WS_DISABLED, sim::Rect{600, 350, 700, 450}, handleOf(front));
    // Hidden, so although it lies above `back` at (0, 0) it cannot be hit.
    simulatedWindow(WS_POPUP, sim::Rect{0, 0, 100, 100}, 0, false); // hidden, above `back`
    // A topmost layered, transparent window over (0, 0)-(2000, 2000). It lies above everything,
    // yet no point finds it.
    sim::WindowDescription clickThrough;
    clickThrough.processId = editorProcess();
    clickThrough.exStyle = WS_EX_LAYERED | WS_EX_TRANSPARENT;
    clickThrough.rect = sim::Rect{0, 0, 2000, 2000};
    clickThrough.visible = true;
    clickThrough.topmost = true;
    desktop().createWindow(clickThrough);
    Recorder recorder;
    // A message-only window has no place on screen for WindowFromPoint to find.
    const HWND messageOnly = CreateWindowExW(0, kClass, L"", 0, 0, 0, 100, 100, HWND_MESSAGE, nullptr, nullptr,
                                             &recorder);
    ASSERT_NE(messageOnly, nullptr);

    const struct {
        LONG x, y;
        HWND expected;
    } cases[] = {
        {10, 10, back},     // under the hidden popup and the click-through layer
        {500, 400, child},  // the child holds it
        {650, 400, front},  // a disabled child leaves it to its parent
        {799, 599, front},  // where the windows overlap
        {1199, 899, front}, {1200, 900, nullptr}, {-1, 0, nullptr},
    };
    // (1200, 900) is past front's exclusive right and bottom edges. (-1, 0) is left of every
    // window. Both points are covered only by the click-through layer, so they give null.
    for (const auto& c : cases)
        EXPECT_EQ(WindowFromPoint(POINT{c.x, c.y}), c.expected) << c.x << "," << c.y;
}

TEST_F(UserInputTest, ATitleBarDragMovesTheWindowByTheCursorsDelta)
{
    hookEvents();
    // A stepped clock makes the event timestamps exact, so they can be compared against start +
    // 100 * n.
    clock().setStepped(true);
    const HWND window = simulatedWindow(WS_OVERLAPPEDWINDOW, sim::Rect{100, 100, 500, 400});
    const uint64_t start = clock().nowMs();
    // y = 115 is 15 pixels below the window's top of 100, inside the caption.
    mouse().press(MouseButton::Left, 300, 115); // in the caption
    // 0x8001 combines the high bit, meaning the button is down, with the low bit, meaning it was
    // pressed since the last query. That query clears the low bit, so the value after release
    // reads 0.
    EXPECT_EQ(static_cast<USHORT>(GetAsyncKeyState(VK_LBUTTON)), 0x8001);
    // The final point (250, 140) is (-50, +25) from the press at (300, 115). The window therefore
    // moves to (50, 125)-(450, 425), and its 400x300 size is kept.
    const POINT path[] = {{310, 120}, {350, 160}, {250, 140}};
    for (const POINT& p : path) {
        stepTime(100);
        mouse().moveTo(p.x, p.y);
        EXPECT_LT(GetAsyncKeyState(VK_LBUTTON), 0) << "the button stays down during the drag";
    }
    stepTime(100);
    mouse().release(MouseButton::Left, 250, 140);
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);
    pump();

    const RECT moved = rectOf(window);
    EXPECT_EQ(moved.left, 50);
    EXPECT_EQ(moved.top, 125);
    EXPECT_EQ(moved.right, 450);
    EXPECT_EQ(moved.bottom, 425);
    EXPECT_EQ(GetForegroundWindow(), window);
    // Foreground and move/size start both come at the press. Each of the three moves gives one
    // location change, and the release ends the loop.
    ASSERT_EQ(eventKinds(), (std::vector<DWORD>{EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_MOVESIZESTART,
                                                EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE,
                                                EVENT_OBJECT_LOCATIONCHANGE, EVENT_SYSTEM_MOVESIZEEND}));
    // The times are start for the press, +100, +200 and +300 for the three moves, and +400 for the
    // release. Each one follows a stepTime(100).
    const uint64_t expectedTimes[] = {start, start, start + 100, start + 200, start + 300, start + 400};
    // The ASSERT above has already fixed the size at six, so expectedTimes is never indexed past
    // its end.
    for (size_t i = 0; i < g_events.size(); ++i) {
        EXPECT_EQ(g_events[i].window, window);
        EXPECT_EQ(g_events[i].timeMs, static_cast<DWORD>(expectedTimes[i])) << "event " << i;
    }
}

TEST_F(UserInputTest, APressAndReleaseWithoutAMoveStillStartsAndEndsTheLoop)
{
    hookEvents();
    const HWND window = simulatedWindow(WS_OVERLAPPEDWINDOW, sim::Rect{100, 100, 500, 400});
    mouse().press(MouseButton::Left, 300, 115);
    mouse().release(MouseButton::Left, 300, 115);
    pump();
    // No location change is reported, because the cursor never moved.
    EXPECT_EQ(eventKinds(),
              (std::vector<DWORD>{EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_MOVESIZESTART, EVENT_SYSTEM_MOVESIZEEND}));
    EXPECT_EQ(rectOf(window).left, 100);
    // The button went down and up since the last question: the low bit alone, once.
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 1);
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);
}

TEST_F(UserInputTest, ADragOnASizingBorderMovesOnlyTheDraggedEdges)
{
    // The window is (100, 100)-(500, 400) with an 8-pixel sizing border; a program may answer
    // WM_GETMINMAXINFO with track sizes of its own.
    const struct {
        const char* part;
        DWORD style;
        POINT press;
        POINT release;
        RECT expected;
        std::optional<sim::Size> minTrack;
        std::optional<sim::Size> maxTrack;
    } cases[] = {
        {"bottom-right corner", WS_OVERLAPPEDWINDOW, {497, 397}, {547, 427}, {100, 100, 550, 430}},
        {"left edge", WS_OVERLAPPEDWINDOW, {103, 250}, {63, 260}, {60, 100, 500, 400}},
        {"top edge", WS_OVERLAPPEDWINDOW, {300, 102}, {300, 132}, {100, 130, 500, 400}},
        // Never smaller than the smallest track size, 136 x 39.
        {"top-left corner past the opposite edges", WS_OVERLAPPEDWINDOW, {102, 102}, {600, 600}, {364, 361, 500, 400}},
        {"a fixed frame does not size", WS_POPUP | WS_CAPTION, {101, 250}, {50, 250}, {100, 100, 500, 400}},
        {"the window's own minimum", WS_OVERLAPPEDWINDOW, {102, 102}, {600, 600}, {200, 200, 500, 400},
         sim::Size{300, 200}},
        {"a minimum below the system's", WS_OVERLAPPEDWINDOW, {102, 102}, {600, 600}, {450, 380, 500, 400},
         sim::Size{50, 20}},
        {"the window's own maximum", WS_OVERLAPPEDWINDOW, {497, 397}, {900, 900}, {100, 100, 550, 420},
         std::nullopt, sim::Size{450, 320}},
        {"the left edge stops at the maximum", WS_OVERLAPPEDWINDOW, {103, 250}, {0, 250}, {50, 100, 500, 400},
         std::nullopt, sim::Size{450, 320}},
        {"a minimum above the maximum wins", WS_OVERLAPPEDWINDOW, {497, 397}, {900, 900}, {100, 100, 600, 450},
         sim::Size{500, 350}, sim::Size{450, 320}},
    };
    for (const auto& c : cases) {
        sim::WindowDescription description;
        description.style = c.style;
        description.rect = sim::Rect{100, 100, 500, 400};
        description.visible = true;
        description.minTrack = c.minTrack;
        description.maxTrack = c.maxTrack;
        const HWND window = simulatedWindow(description);
        // No moves happen between the press and the release. The rectangle is read without
        // pumping, so the sizing is already applied once release returns.
        mouse().press(MouseButton::Left, c.press.x, c.press.y);
        mouse().release(MouseButton::Left, c.release.x, c.release.y);
        const RECT rect = rectOf(window);
        EXPECT_EQ(rect.left, c.expected.left) << c.part;
        EXPECT_EQ(rect.top, c.expected.top) << c.part;
        EXPECT_EQ(rect.right, c.expected.right) << c.part;
        EXPECT_EQ(rect.bottom, c.expected.bottom) << c.part;
        // Every case places its window at the same rectangle, so each one is removed before the
        // next case presses there.
        DestroyWindow(window);
        desktop().destroyWindow(handleOf(window));
    }
}

TEST_F(UserInputTest, AClickOnAWindowOfTheProgramGivesButtonMessagesInClientCoordinates)
{
    Recorder recorder;
    const HWND window = createWindow(recorder, WS_POPUP | WS_VISIBLE); // at (10, 20), 300 x 200
    // This other window is in the foreground before the click, so the click's activation of
    // `window` is observable.
    const HWND other = simulatedWindow(WS_OVERLAPPEDWINDOW, sim::Rect{600, 100, 1000, 400});
    SetForegroundWindow(other);
    machine().component<sim::HeldKeys>().press(VK_SHIFT);
    mouse().press(MouseButton::Left, 60, 50);
    mouse().release(MouseButton::Left, 60, 50);
    mouse().press(MouseButton::Right, 70, 60);
    mouse().release(MouseButton::Right, 70, 60);
    machine().component<sim::HeldKeys>().release(VK_SHIFT);
    pump();

    EXPECT_EQ(GetForegroundWindow(), window) << "the click activates the window";
    const struct {
        UINT message;
        WPARAM keys;
        int x, y;
    } expected[] = {
        {WM_MOUSEMOVE, MK_SHIFT, 50, 30},
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 50, 30},
        {WM_LBUTTONUP, MK_SHIFT, 50, 30},
        {WM_MOUSEMOVE, MK_SHIFT, 60, 40},
        {WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, 60, 40},
        {WM_RBUTTONUP, MK_SHIFT, 60, 40},
    };
    std::vector<test::Received> mouseMessages;
    for (const test::Received& r : recorder.messages()) {
        // Keeps only the mouse messages, because activation and focus messages are interleaved
        // with them.
        if (r.message >= WM_MOUSEFIRST && r.message <= WM_MOUSELAST)
            mouseMessages.push_back(r);
    }
    ASSERT_EQ(mouseMessages.size(), std::size(expected));
    for (size_t i = 0; i < mouseMessages.size(); ++i) {
        EXPECT_EQ(mouseMessages[i].window, window);
        EXPECT_EQ(mouseMessages[i].message, expected[i].message) << i;
        EXPECT_EQ(mouseMessages[i].wParam, expected[i].keys) << i;
        // Cast to SHORT so that negative client coordinates keep their sign.
        EXPECT_EQ(static_cast<SHORT>(LOWORD(mouseMessages[i].lParam)), expected[i].x) << i;
        EXPECT_EQ(static_cast<SHORT>(HIWORD(mouseMessages[i].lParam)), expected[i].y) << i;
    }
}

TEST_F(UserInputTest, CtrlHeldDuringAClickIsMkControlInTheButtonMessages)
{
    Recorder recorder;
    createWindow(recorder, WS_POPUP | WS_VISIBLE); // at (10, 20), 300 x 200
    machine().component<sim::HeldKeys>().press(VK_CONTROL);
    mouse().press(MouseButton::Left, 60, 50);
    mouse().release(MouseButton::Left, 60, 50);
    machine().component<sim::HeldKeys>().release(VK_CONTROL);
    pump();

    const auto downs = recorder.messages(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].wParam, 0x0001u | 0x0008u); // MK_LBUTTON | MK_CONTROL
    const auto ups = recorder.messages(WM_LBUTTONUP);
    ASSERT_EQ(ups.size(), 1u);
    // The button is already up, so only the Control flag remains.
    EXPECT_EQ(ups[0].wParam, 0x0008u);
    EXPECT_EQ(MK_CONTROL, 8);
}

TEST_F(UserInputTest, TheCaptureWindowTakesTheMouseWhereverThePointerIs)
{
    hookEvents();
    Recorder recorder;
    const HWND window = createWindow(recorder, WS_POPUP | WS_VISIBLE); // at (10, 20)
    const HWND other = simulatedWindow(WS_OVERLAPPEDWINDOW, sim::Rect{600, 100, 1000, 400});
    SetCapture(window);
    // The press lands on the other window's caption, but capture sends it to `window` at client x
    // = 700 - 10 = 690.
    mouse().press(MouseButton::Left, 700, 110); // on the other window's caption
    mouse().release(MouseButton::Left, 5, 10);
    pump();

    const auto downs = recorder.messages(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(static_cast<SHORT>(LOWORD(downs[0].lParam)), 690);
    const auto ups = recorder.messages(WM_LBUTTONUP);
    ASSERT_EQ(ups.size(), 1u);
    // Released at (5, 10), above and left of the client origin (10, 20), so the coordinates are
    // negative.
    EXPECT_EQ(static_cast<SHORT>(LOWORD(ups[0].lParam)), -5);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(ups[0].lParam)), -10);
    // The hook skips this process, so no events can come from `window` itself. An event would mean
    // the simulated window had activated or started a drag.
    EXPECT_TRUE(g_events.empty()) << "the simulated window neither activates nor drags";
    EXPECT_EQ(rectOf(other).left, 600);
}

TEST_F(UserInputTest, KeysReachTheFocusWindowOfTheForegroundWindow)
{
    Recorder recorder;
    // Created hidden, so that ShowWindow below performs the activation that gives it the focus.
    const HWND window = createWindow(recorder, WS_POPUP);
    const HWND child = createWindow(recorder, WS_CHILD | WS_VISIBLE, window);
    ShowWindow(window, SW_SHOW);
    pump();
    EXPECT_EQ(GetFocus(), window) << "activation gives the window the focus";
    ASSERT_EQ(recorder.messages(WM_SETFOCUS).size(), 1u);

    desktop().pressKey(VK_ESCAPE);
    desktop().releaseKey(VK_ESCAPE);
    pump();
    auto downs = recorder.messages(WM_KEYDOWN);
    auto ups = recorder.messages(WM_KEYUP);
    ASSERT_EQ(downs.size(), 1u);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(downs[0].window, window);
    EXPECT_EQ(downs[0].wParam, WPARAM{VK_ESCAPE});
    EXPECT_EQ(downs[0].lParam, LPARAM{0x00010001}); // scan code 1, one press
    // Bit 30 (previously down) and bit 31 (going up) are set, on top of the key-down value.
    EXPECT_EQ(ups[0].lParam, LPARAM{0xC0010001});   // was down, going up

    // SetFocus returns the window that had the focus before.
    EXPECT_EQ(SetFocus(child), window);
    EXPECT_EQ(GetFocus(), child);
    desktop().pressKey(VK_RIGHT); // an extended key
    pump();
    downs = recorder.messages(WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[1].window, child);
    // Bit 24 marks the extended key. The scan code sits in bits 16 to 23, and the repeat count of
    // 1 in the low word.
    EXPECT_EQ(downs[1].lParam, LPARAM{0x014D0001});
    desktop().releaseKey(VK_RIGHT);

    // Another program comes forward: the program loses the focus and the keys.
    const HWND other = simulatedWindow(WS_OVERLAPPEDWINDOW, sim::Rect{600, 100, 1000, 400});
    desktop().setForeground(handleOf(other));
    pump();
    EXPECT_EQ(GetFocus(), nullptr);
    // The first WM_KILLFOCUS came when the focus moved from `window` to `child`. The second came
    // when the other program took the foreground from `child`.
    EXPECT_EQ(recorder.messages(WM_KILLFOCUS).size(), 2u);
    desktop().pressKey('A');
    pump();
    // Still two key-downs, so 'A' went to the other program, not to this one.
    EXPECT_EQ(recorder.messages(WM_KEYDOWN).size(), 2u);
}

TEST_F(UserInputTest, SetFocusRefusesWindowsItCannotFocus)
{
    const HWND other = simulatedWindow(WS_OVERLAPPEDWINDOW, sim::Rect{600, 100, 1000, 400});
    SetLastError(0);
    // A window of another program cannot take this thread's focus.
    EXPECT_EQ(SetFocus(other), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(SetFocus(toHwnd(0x7FFFFFF0)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));

    Recorder recorder;
    test::WindowThread thread(recorder); // a window of another thread
    SetLastError(0);
    // A window of another thread in this same process is refused in the same way.
    EXPECT_EQ(SetFocus(thread.window()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(UserInputTest, SetCursorShowsTheCursorUntilTheNextOne)
{
    const HCURSOR cross = LoadCursorW(nullptr, IDC_CROSS);
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_NE(cross, nullptr);
    // No cursor had been set by this thread before, so the previous cursor reads as null.
    EXPECT_EQ(SetCursor(cross), nullptr);
    EXPECT_EQ(GetCursor(), cross);
    // The pointer component reports the shape now shown, so the handle is visible outside the
    // program.
    EXPECT_EQ(mouse().cursor(), reinterpret_cast<uintptr_t>(cross));
    EXPECT_EQ(SetCursor(arrow), cross);
    EXPECT_EQ(GetCursor(), arrow);
}

TEST_F(UserInputTest, TheForegroundLockRefusesSetForegroundWindowButNotTheUser)
{
    const HWND first = simulatedWindow(WS_OVERLAPPEDWINDOW, sim::Rect{0, 0, 400, 300});
    const HWND second = simulatedWindow(WS_OVERLAPPEDWINDOW, sim::Rect{600, 0, 1000, 300});
    ASSERT_TRUE(SetForegroundWindow(first));
    desktop().setForegroundLockEnabled(true);
    SetLastError(0);
    // With the lock on, a program cannot bring another window forward.
    EXPECT_FALSE(SetForegroundWindow(second));
    EXPECT_EQ(GetForegroundWindow(), first);
    EXPECT_TRUE(SetForegroundWindow(first)) << "already in the foreground";

    // A real click on `second` brings it forward even with the lock on.
    mouse().press(MouseButton::Left, 800, 150);
    mouse().release(MouseButton::Left, 800, 150);
    EXPECT_EQ(GetForegroundWindow(), second);

    desktop().setForegroundLockEnabled(false);
    EXPECT_TRUE(SetForegroundWindow(first));
    EXPECT_EQ(GetForegroundWindow(), first);
}

} // namespace
