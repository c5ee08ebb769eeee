// What a program asks of the user's input and of a window's parts: the key and button state
// (GetAsyncKeyState) and the hit test (WM_NCHITTEST), for the program's own windows and
// simulated programs' windows alike.
#include "WindowFixture.h"

#include <sim/HeldKeys.h>

namespace {

using test::Recorder;

class WindowInputTest : public test::WindowTest {
protected:
    sim::HeldKeys& keys() { return machine().component<sim::HeldKeys>(); }
};

TEST_F(WindowInputTest, KeyStateHasTheDownBitWhileHeldAndThePressedBitOncePerPress)
{
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
    keys().press(VK_SHIFT);
    EXPECT_EQ(static_cast<USHORT>(GetAsyncKeyState(VK_SHIFT)), 0x8001);
    EXPECT_EQ(static_cast<USHORT>(GetAsyncKeyState(VK_SHIFT)), 0x8000); // the press was reported
    keys().release(VK_SHIFT);
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);

    // A press and release between two questions leaves only the pressed bit.
    keys().press('A');
    keys().release('A');
    EXPECT_EQ(GetAsyncKeyState('A'), 1);
    EXPECT_EQ(GetAsyncKeyState('A'), 0);
    EXPECT_EQ(GetAsyncKeyState(0), 0);
    EXPECT_EQ(GetAsyncKeyState(0x1FF), 0);
}

TEST_F(WindowInputTest, DraggingAWindowHoldsTheLeftButtonUntilTheDragEnds)
{
    const HWND window = simulatedWindow(WS_OVERLAPPEDWINDOW, sim::Rect{100, 100, 500, 400});
    const auto handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
    desktop().startMoveSize(handle);
    EXPECT_EQ(static_cast<USHORT>(GetAsyncKeyState(VK_LBUTTON)), 0x8001);
    desktop().moveWindow(handle, sim::Rect{150, 120, 550, 420});
    EXPECT_EQ(static_cast<USHORT>(GetAsyncKeyState(VK_LBUTTON)), 0x8000);
    desktop().endMoveSize(handle);
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);
}

// An overlapped window at (100, 100)-(500, 400): an 8-pixel sizing border, a 23-pixel caption.
TEST_F(WindowInputTest, AHitTestNamesTheFramePartAtThePoint)
{
    const HWND simulated = simulatedWindow(WS_OVERLAPPEDWINDOW, sim::Rect{100, 100, 500, 400});
    Recorder recorder;
    const HWND own = createWindow(recorder, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_TRUE(SetWindowPos(own, nullptr, 100, 100, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE));

    const struct {
        int x, y;
        LRESULT part;
    } cases[] = {
        {300, 115, HTCAPTION},    {300, 130, HTCAPTION},     {300, 131, HTCLIENT},     {300, 250, HTCLIENT},
        {103, 250, HTLEFT},       {496, 250, HTRIGHT},       {300, 102, HTTOP},        {300, 398, HTBOTTOM},
        {102, 102, HTTOPLEFT},    {115, 103, HTTOPLEFT},     {497, 398, HTBOTTOMRIGHT}, {103, 390, HTBOTTOMLEFT},
        {499, 110, HTTOPRIGHT},   {99, 250, HTNOWHERE},      {300, 400, HTNOWHERE},    {-5, -5, HTNOWHERE},
    };
    for (const auto& c : cases) {
        const LPARAM point = MAKELPARAM(c.x, c.y);
        EXPECT_EQ(SendMessageW(simulated, WM_NCHITTEST, 0, point), c.part) << "simulated at " << c.x << "," << c.y;
        EXPECT_EQ(DefWindowProcW(own, WM_NCHITTEST, 0, point), c.part) << "own at " << c.x << "," << c.y;
    }
}

TEST_F(WindowInputTest, AHitTestFollowsTheStylesAndShowState)
{
    const HWND popup = simulatedWindow(WS_POPUP | WS_BORDER, sim::Rect{0, 0, 200, 100});
    EXPECT_EQ(SendMessageW(popup, WM_NCHITTEST, 0, MAKELPARAM(0, 50)), HTBORDER);
    EXPECT_EQ(SendMessageW(popup, WM_NCHITTEST, 0, MAKELPARAM(1, 5)), HTCLIENT); // no caption
    const HWND bare = simulatedWindow(WS_POPUP, sim::Rect{0, 0, 200, 100});
    EXPECT_EQ(SendMessageW(bare, WM_NCHITTEST, 0, MAKELPARAM(0, 0)), HTCLIENT);

    const HWND frame = simulatedWindow(WS_OVERLAPPEDWINDOW, sim::Rect{100, 100, 500, 400});
    ShowWindow(frame, SW_MAXIMIZE);
    // A maximised window's frame lies off the screen: its edge is caption or client.
    EXPECT_EQ(SendMessageW(frame, WM_NCHITTEST, 0, MAKELPARAM(0, 0)), HTCAPTION);
    EXPECT_EQ(SendMessageW(frame, WM_NCHITTEST, 0, MAKELPARAM(0, 500)), HTCLIENT);
}

} // namespace
