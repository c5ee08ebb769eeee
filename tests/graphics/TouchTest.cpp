// Touch and gestures: a window registered for touch gets WM_TOUCH with its contacts and then
// the mouse messages Windows derives from the primary one; other windows get the gestures the
// system recognised.
#include "GraphicsMachine.h"
#include "PaintedWindow.h"

#include <sim/MousePointer.h>
#include <sim/TouchScreen.h>

namespace {

using test::GraphicsTest;
using test::PaintedWindow;

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Drains the thread's whole queue and returns the messages in arrival order, so callers can check
// which came first.
std::vector<Received> pumpAll()
{
    std::vector<Received> received;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // WM_PAINT is left out of the record but still dispatched; a region that is never
        // validated keeps producing WM_PAINT, and the loop would not end.
        if (message.message != WM_PAINT)
            received.push_back({message.message, message.wParam, message.lParam});
        // The test reads the contacts itself; the system's handling would close them.
        if (message.message != WM_TOUCH)
            DispatchMessageW(&message);
    }
    return received;
}

TEST_F(GraphicsTest, ATouchWindowGetsItsContactsThenTheDerivedMouse)
{
    PaintedWindow window(RECT{100, 100, 300, 200});
    PaintedWindow::pump();
    ASSERT_TRUE(RegisterTouchWindow(window.handle(), 0));
    ULONG flags = 99;
    EXPECT_TRUE(IsTouchWindow(window.handle(), &flags));
    EXPECT_EQ(flags, 0u);

    auto& screen = machine().component<sim::TouchScreen>();
    using Phase = sim::TouchContact::Phase;
    // Contact 7 at screen point (150, 120) is the primary one; contact 8 at (180, 130) is not.
    ASSERT_TRUE(screen.touch({{7, 150, 120, Phase::Down, true}, {8, 180, 130, Phase::Down, false}}));
    const std::vector<Received> received = pumpAll();
    ASSERT_GE(received.size(), 3u);
    EXPECT_EQ(received[0].message, static_cast<UINT>(WM_TOUCH));
    // The low word of wParam counts the contacts in this input: 2.
    EXPECT_EQ(LOWORD(received[0].wParam), 2);
    const auto input = reinterpret_cast<HTOUCHINPUT>(received[0].lParam);
    TOUCHINPUT contacts[2]{};
    ASSERT_TRUE(GetTouchInputInfo(input, 2, contacts, sizeof(TOUCHINPUT)));
    // TOUCHINPUT positions are in hundredths of a screen pixel: 150 becomes 15000 and 120 becomes
    // 12000.
    EXPECT_EQ(contacts[0].x, 15000);
    EXPECT_EQ(contacts[0].y, 12000);
    EXPECT_EQ(contacts[0].dwID, 7u);
    EXPECT_EQ(contacts[0].dwFlags & (TOUCHEVENTF_DOWN | TOUCHEVENTF_PRIMARY),
              static_cast<DWORD>(TOUCHEVENTF_DOWN | TOUCHEVENTF_PRIMARY));
    EXPECT_EQ(contacts[1].dwFlags & TOUCHEVENTF_PRIMARY, 0u);
    SetLastError(0);
    // cbSize must be exactly sizeof(TOUCHINPUT); 4 bytes less is rejected as an invalid parameter.
    EXPECT_FALSE(GetTouchInputInfo(input, 2, contacts, sizeof(TOUCHINPUT) - 4));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    ASSERT_TRUE(CloseTouchInputHandle(input));
    SetLastError(0);
    // Once closed, the same handle is refused as invalid.
    EXPECT_FALSE(GetTouchInputInfo(input, 2, contacts, sizeof(TOUCHINPUT)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // After the WM_TOUCH, the press Windows derives from the primary contact, at its point.
    bool pressed = false;
    for (size_t i = 1; i < received.size(); ++i) {
        if (received[i].message == WM_LBUTTONDOWN) {
            pressed = true;
            // Mouse coordinates are client-relative: the window starts at (100, 100), so the
            // contact at (150, 120) arrives as (50, 20).
            EXPECT_EQ(LOWORD(received[i].lParam), 50);
            EXPECT_EQ(HIWORD(received[i].lParam), 20);
        }
    }
    EXPECT_TRUE(pressed);
    EXPECT_EQ(machine().component<sim::MousePointer>().position(), std::make_pair(150, 120));

    // Only the primary contact is lifted, which ends the derived press.
    ASSERT_TRUE(screen.touch({{7, 150, 120, Phase::Up, true}}));
    const std::vector<Received> lifted = pumpAll();
    ASSERT_GE(lifted.size(), 2u);
    EXPECT_EQ(lifted[0].message, static_cast<UINT>(WM_TOUCH));
    EXPECT_EQ(lifted.back().message, static_cast<UINT>(WM_LBUTTONUP));

    ASSERT_TRUE(UnregisterTouchWindow(window.handle()));
    // After unregistering, the window no longer counts as a touch window, and a null flags pointer
    // is accepted.
    EXPECT_FALSE(IsTouchWindow(window.handle(), nullptr));
}

TEST_F(GraphicsTest, APinchReachesAWindowAsZoomGestures)
{
    PaintedWindow window(RECT{0, 0, 400, 300});
    PaintedWindow::pump();
    // Creation's messages are cleared, so front() is the first message the gesture caused.
    window.messages.clear();
    auto& screen = machine().component<sim::TouchScreen>();
    // For GID_ZOOM the last field becomes ullArguments, the distance between the contacts: 120 at
    // the start and 180 after the pinch.
    ASSERT_TRUE(screen.gesture({{GID_BEGIN, GF_BEGIN, 200, 150, 0},
                                {GID_ZOOM, GF_BEGIN, 200, 150, 120},
                                {GID_ZOOM, 0, 200, 150, 180},
                                {GID_END, GF_END, 200, 150, 0}}));
    // The notification is sent at once, before any gesture.
    ASSERT_FALSE(window.messages.empty());
    // WM_GESTURENOTIFY is sent, so the window has recorded it already; the WM_GESTURE messages are
    // posted and are read from the queue below.
    EXPECT_EQ(window.messages.front(), static_cast<UINT>(WM_GESTURENOTIFY));

    struct Expected {
        DWORD id;
        DWORD flags;
        ULONGLONG arguments;
    };
    const Expected expected[] = {{GID_BEGIN, GF_BEGIN, 0}, {GID_ZOOM, GF_BEGIN, 120}, {GID_ZOOM, 0, 180},
                                 {GID_END, GF_END, 0}};
    size_t seen = 0;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message != WM_GESTURE)
            continue;
        // More gestures than expected stops the test before it can read past the array.
        ASSERT_LT(seen, std::size(expected));
        const auto gesture = reinterpret_cast<HGESTUREINFO>(message.lParam);
        GESTUREINFO info{};
        info.cbSize = sizeof(info);
        ASSERT_TRUE(GetGestureInfo(gesture, &info));
        EXPECT_EQ(message.wParam, expected[seen].id);
        EXPECT_EQ(info.dwID, expected[seen].id);
        EXPECT_EQ(info.dwFlags, expected[seen].flags);
        EXPECT_EQ(info.ullArguments, expected[seen].arguments);
        EXPECT_EQ(info.ptsLocation.x, 200);
        EXPECT_EQ(info.hwndTarget, window.handle());
        // Each handle can be closed only once; afterwards both reading it and closing it again
        // fail.
        ASSERT_TRUE(CloseGestureInfoHandle(gesture));
        info.cbSize = sizeof(info);
        EXPECT_FALSE(GetGestureInfo(gesture, &info));
        EXPECT_FALSE(CloseGestureInfoHandle(gesture));
        ++seen;
    }
    EXPECT_EQ(seen, std::size(expected));
    // A count of zero shows that every gesture handle was closed.
    EXPECT_EQ(screen.openGestureInfos(), 0);
}

TEST_F(GraphicsTest, TheDefaultProcedureClosesTheGestureInfoHandlesItGets)
{
    PaintedWindow window(RECT{100, 100, 300, 200});
    PaintedWindow::pump();
    auto& screen = machine().component<sim::TouchScreen>();
    ASSERT_TRUE(screen.gesture({{GID_BEGIN, GF_BEGIN, 200, 150, 0}, {GID_PAN, 0, 210, 150, 0}}));
    // Each posted gesture holds its handle open until it is closed.
    EXPECT_EQ(screen.openGestureInfos(), 2);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_GESTURE)
            DefWindowProcW(message.hwnd, message.message, message.wParam, message.lParam);
    }
    EXPECT_EQ(screen.openGestureInfos(), 0);
}

} // namespace
