// Painting windows: update regions and WM_PAINT in the queue's order, erasing with the class
// brush, GDI pens, brushes and text in a window's surface, and the z-order SetWindowPos gives.
#include "GraphicsMachine.h"
#include "PaintedWindow.h"

#include <sim/Desktop.h>

#include <algorithm>

namespace {

using test::GraphicsTest;
using test::PaintedWindow;

// Surface pixels are ARGB. GDI drawing into a window surface leaves them opaque, and untouched
// pixels stay 0.
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr uint32_t kOpaqueGrey = 0xFF808080;
constexpr uint32_t kOpaqueBlack = 0xFF000000;

// How many times one message appears in a PaintedWindow's log.
int count(const std::vector<UINT>& messages, UINT message)
{
    return static_cast<int>(std::count(messages.begin(), messages.end(), message));
}

TEST_F(GraphicsTest, AWidePenOutlinesInGreyAndTheDefaultBrushFillsWhite)
{
    // Taken before the window exists, as a lower bound for the surface's timestamp.
    const uint64_t before = GetTickCount64();
    PaintedWindow window(RECT{100, 100, 200, 180});
    window.onPaint = [](HDC dc, const PAINTSTRUCT&) {
        const HPEN pen = CreatePen(PS_SOLID, 4, RGB(128, 128, 128));
        const HGDIOBJ previous = SelectObject(dc, pen);
        // A fresh paint DC starts with the stock black pen.
        EXPECT_EQ(previous, GetStockObject(BLACK_PEN));
        // The DC's default white brush fills the inside.
        EXPECT_TRUE(Rectangle(dc, 10, 10, 90, 70));
        EXPECT_EQ(SelectObject(dc, previous), static_cast<HGDIOBJ>(pen));
        EXPECT_TRUE(DeleteObject(pen));
    };
    PaintedWindow::pump();
    ASSERT_EQ(window.paints.size(), 1u);

    // The outline's path runs through 10 and 89 across, 10 and 69 down; the pen covers two
    // pixels either side of it.
    struct Probe {
        int x, y;
        uint32_t expected;
    };
    // Width 4 covers from two pixels before the path to one after. That is 8..11 at the left edge
    // and 87..90 at the right, so 7 and 91 stay 0, and (12, 12) is the first white pixel inside.
    for (const Probe& probe : {Probe{50, 10, kOpaqueGrey}, Probe{50, 69, kOpaqueGrey}, Probe{10, 40, kOpaqueGrey},
                               Probe{89, 40, kOpaqueGrey}, Probe{50, 8, kOpaqueGrey}, Probe{50, 7, 0u},
                               Probe{8, 40, kOpaqueGrey}, Probe{7, 40, 0u}, Probe{90, 40, kOpaqueGrey},
                               Probe{91, 40, 0u}, Probe{50, 40, kOpaqueWhite}, Probe{12, 12, kOpaqueWhite},
                               Probe{11, 11, kOpaqueGrey}})
        EXPECT_EQ(window.pixel(probe.x, probe.y), probe.expected) << probe.x << "," << probe.y;
    const auto surface = window.surface();
    ASSERT_TRUE(surface);
    // The surface matches the client size: 200 - 100 by 180 - 100.
    EXPECT_EQ(surface->width, 100);
    EXPECT_EQ(surface->height, 80);
    // timeMs is the tick count when the surface was drawn, so it lies between before and now.
    EXPECT_GE(surface->timeMs, before);
    EXPECT_LE(surface->timeMs, GetTickCount64());
}

TEST_F(GraphicsTest, TextCoversExactlyItsMeasuredBox)
{
    PaintedWindow window(RECT{0, 0, 120, 60});
    SIZE extent{};
    window.onPaint = [&](HDC dc, const PAINTSTRUCT&) {
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetTextColor(dc, RGB(0, 0, 0));
        // A transparent background mode fills only what the glyphs draw.
        SetBkMode(dc, TRANSPARENT);
        EXPECT_TRUE(GetTextExtentPoint32W(dc, L"Ab", 2, &extent));
        EXPECT_TRUE(TextOutW(dc, 10, 10, L"Ab", 2));
    };
    PaintedWindow::pump();
    // Two cells of the 13-pixel font, each 7 wide.
    EXPECT_EQ(extent.cx, 14);
    EXPECT_EQ(extent.cy, 13);
    const auto surface = window.surface();
    ASSERT_TRUE(surface);
    // Every pixel is checked. Black lies exactly in the 14 x 13 box at (10, 10) and nowhere else,
    // and the first mismatch stops the test.
    for (int y = 0; y < surface->height; ++y) {
        for (int x = 0; x < surface->width; ++x) {
            const bool inBox = x >= 10 && x < 10 + extent.cx && y >= 10 && y < 10 + extent.cy;
            ASSERT_EQ(surface->pixel(x, y) == kOpaqueBlack, inBox) << x << "," << y;
        }
    }
}

TEST_F(GraphicsTest, PaintComesAfterPostedMessagesAndBeforeTimersAndStopsOnceValidated)
{
    PaintedWindow window(RECT{0, 0, 50, 40});
    // The show-time paint is drained and the logs cleared, so only what follows is counted.
    PaintedWindow::pump();
    window.paints.clear();
    window.messages.clear();
    SetTimer(window.handle(), 7, 10, nullptr);
    // Sleeping past the 10 ms period makes the timer due before the post and the invalidations.
    Sleep(20);
    PostMessageW(window.handle(), WM_APP, 0, 0);
    const RECT part{5, 5, 15, 10};
    ASSERT_TRUE(InvalidateRect(window.handle(), &part, FALSE));
    const RECT other{20, 2, 30, 8};
    // The second rectangle asks for erasing, and the first does not; the merged paint still
    // erases.
    ASSERT_TRUE(InvalidateRect(window.handle(), &other, TRUE));
    // The high word of GetQueueStatus names the kinds now waiting, so WM_PAINT is pending.
    EXPECT_TRUE(GetQueueStatus(QS_PAINT) & (QS_PAINT << 16));

    MSG message;
    std::vector<UINT> order;
    // At most four messages are taken. The timer, due first, still comes after the posted message
    // and the paint.
    for (int i = 0; i < 4 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
        order.push_back(message.message);
        DispatchMessageW(&message);
    }
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], static_cast<UINT>(WM_APP));
    EXPECT_EQ(order[1], static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(order[2], static_cast<UINT>(WM_TIMER));
    KillTimer(window.handle(), 7);

    // One paint for both rectangles: their bounds, erased as one of them asked.
    ASSERT_EQ(window.paints.size(), 1u);
    // The union of {5,5,15,10} and {20,2,30,8}: left 5, top 2, right 30, bottom 10.
    const RECT bounds{5, 2, 30, 10};
    EXPECT_TRUE(EqualRect(&window.paints[0].rcPaint, &bounds));
    EXPECT_EQ(count(window.messages, WM_ERASEBKGND), 1);
    // No class brush erased it, so the procedure is to.
    EXPECT_TRUE(window.paints[0].fErase);
    RECT left{};
    // After the paint no update region is left, and no further WM_PAINT waits.
    EXPECT_FALSE(GetUpdateRect(window.handle(), &left, FALSE));
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(GraphicsTest, AWindowThatDoesNotValidateGetsPaintAgain)
{
    // Created hidden, so showing it is what creates the update region.
    PaintedWindow window(RECT{0, 0, 50, 40}, nullptr, 0, false);
    ShowWindow(window.handle(), SW_SHOWNOACTIVATE);
    MSG message;
    // PeekMessageW returns WM_PAINT without validating anything, so a second peek finds it again.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_PAINT));
    // Not dispatched, so nothing validated it.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_PAINT));
    // A null rectangle validates the whole client area, which ends the WM_PAINT messages.
    ASSERT_TRUE(ValidateRect(window.handle(), nullptr));
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(GraphicsTest, ShowingSizingAndUpdateWindowPaintTheWholeClientArea)
{
    // Hidden: an invalidation is not kept.
    PaintedWindow window(RECT{0, 0, 50, 40}, nullptr, 0, false);
    // The call succeeds, yet a hidden window keeps no update region.
    ASSERT_TRUE(InvalidateRect(window.handle(), nullptr, TRUE));
    EXPECT_FALSE(GetUpdateRect(window.handle(), nullptr, FALSE));

    ShowWindow(window.handle(), SW_SHOWNOACTIVATE);
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(window.handle(), &update, FALSE));
    const RECT whole{0, 0, 50, 40};
    EXPECT_TRUE(EqualRect(&update, &whole));
    // UpdateWindow paints at once, without a message loop.
    ASSERT_TRUE(UpdateWindow(window.handle()));
    ASSERT_EQ(window.paints.size(), 1u);
    EXPECT_TRUE(EqualRect(&window.paints[0].rcPaint, &whole));
    // With no update region left, a second UpdateWindow paints nothing.
    ASSERT_TRUE(UpdateWindow(window.handle()));
    EXPECT_EQ(window.paints.size(), 1u);

    // Resizing to 70 x 30 invalidates the whole new client area.
    ASSERT_TRUE(SetWindowPos(window.handle(), nullptr, 0, 0, 70, 30, SWP_NOMOVE | SWP_NOZORDER));
    EXPECT_TRUE(GetUpdateRect(window.handle(), &update, FALSE));
    const RECT resized{0, 0, 70, 30};
    EXPECT_TRUE(EqualRect(&update, &resized));
    // Validating a whole side of the region takes it off; a hole in it leaves the bounds.
    const RECT top{0, 0, 70, 10};
    // Removing the top 10 rows leaves the rectangle {0,10,70,30}.
    ValidateRect(window.handle(), &top);
    GetUpdateRect(window.handle(), &update, FALSE);
    const RECT lower{0, 10, 70, 30};
    EXPECT_TRUE(EqualRect(&update, &lower));
    const RECT hole{10, 15, 20, 20};
    // A hole inside the region does not shrink its bounding rectangle.
    ValidateRect(window.handle(), &hole);
    GetUpdateRect(window.handle(), &update, FALSE);
    EXPECT_TRUE(EqualRect(&update, &lower));
}

TEST_F(GraphicsTest, TheClassBrushErasesTheBackgroundIncludingTheSystemColourForm)
{
    struct Case {
        HBRUSH brush;
        uint32_t expected;
    };
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // COLOR_HIGHLIGHT of Windows' default scheme is 0, 120, 215.
    for (const Case& row : {Case{red, 0xFFFF0000u},
                            Case{reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_HIGHLIGHT + 1)), 0xFF0078D7u}}) {
        PaintedWindow window(RECT{0, 0, 30, 20}, row.brush);
        // An empty onPaint leaves the erase to the class brush through WM_ERASEBKGND, so fErase
        // comes back false.
        window.onPaint = [](HDC, const PAINTSTRUCT&) {};
        PaintedWindow::pump();
        ASSERT_EQ(window.paints.size(), 1u);
        EXPECT_FALSE(window.paints[0].fErase);
        EXPECT_EQ(window.pixel(0, 0), row.expected);
        EXPECT_EQ(window.pixel(29, 19), row.expected);

        // Drawing through GetDC lands in the same surface; a later paint of a part erases
        // only that part.
        const HDC dc = GetDC(window.handle());
        const RECT all{0, 0, 30, 20};
        EXPECT_TRUE(FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
        EXPECT_EQ(ReleaseDC(window.handle(), dc), 1);
        const RECT part{0, 0, 10, 20};
        // Only the left 10 columns are invalidated with erase. Column 9 returns to the brush
        // colour, and column 10 keeps the black.
        InvalidateRect(window.handle(), &part, TRUE);
        PaintedWindow::pump();
        EXPECT_EQ(window.pixel(9, 5), row.expected);
        EXPECT_EQ(window.pixel(10, 5), kOpaqueBlack);
    }
    // Each window is destroyed at the end of its loop pass, so the brush is no longer in use here.
    DeleteObject(red);
}

TEST_F(GraphicsTest, PatBltPaintsWithTheSelectedBrush)
{
    PaintedWindow window(RECT{0, 0, 40, 30});
    window.onPaint = [](HDC dc, const PAINTSTRUCT&) {
        // WHITENESS paints white whatever brush is selected.
        EXPECT_TRUE(PatBlt(dc, 0, 0, 40, 30, WHITENESS));
        const HBRUSH brush = CreateSolidBrush(RGB(3, 3, 9));
        const HGDIOBJ previous = SelectObject(dc, brush);
        // Covers columns and rows 5..14, so (15, 15) stays white.
        EXPECT_TRUE(PatBlt(dc, 5, 5, 10, 10, PATCOPY));
        // A negative width and height reach back from the point.
        EXPECT_TRUE(PatBlt(dc, 35, 25, -5, -5, PATCOPY));
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        EXPECT_TRUE(PatBlt(dc, 0, 0, 40, 30, PATCOPY)); // a hollow brush paints nothing
        SelectObject(dc, previous);
        DeleteObject(brush);
        EXPECT_FALSE(PatBlt(dc, 0, 0, 40, 30, 0x00CC0020)); // a copy from a source needs BitBlt
    };
    PaintedWindow::pump();
    ASSERT_EQ(window.paints.size(), 1u);
    const uint32_t kOpaqueBrush = 0xFF030309;
    EXPECT_EQ(window.pixel(5, 5), kOpaqueBrush);
    EXPECT_EQ(window.pixel(14, 14), kOpaqueBrush);
    EXPECT_EQ(window.pixel(15, 15), kOpaqueWhite);
    EXPECT_EQ(window.pixel(4, 5), kOpaqueWhite);
    EXPECT_EQ(window.pixel(30, 20), kOpaqueBrush);
    EXPECT_EQ(window.pixel(34, 24), kOpaqueBrush);
    EXPECT_EQ(window.pixel(35, 25), kOpaqueWhite);
}

TEST_F(GraphicsTest, AWindowPlacedBehindAnotherLiesDirectlyBelowIt)
{
    PaintedWindow first(RECT{0, 0, 10, 10});
    PaintedWindow second(RECT{0, 0, 10, 10});
    PaintedWindow topmost(RECT{0, 0, 10, 10}, nullptr, WS_EX_TOPMOST);
    PaintedWindow moved(RECT{0, 0, 10, 10});
    auto& desktop = machine().component<sim::Desktop>();
    // Finds the window in the desktop's top-level order and gives the handle after it, or 0 when
    // nothing follows.
    auto below = [&](HWND window) {
        const std::vector<uint32_t> order = desktop.topLevelWindows();
        const auto at = std::find(order.begin(), order.end(), handleOf(window));
        return at + 1 < order.end() ? at[1] : 0u;
    };
    for (HWND above : {first.handle(), second.handle(), topmost.handle()}) {
        // moved is placed after first, then second, then the topmost window. Each time it must lie
        // directly after that window.
        ASSERT_TRUE(SetWindowPos(moved.handle(), above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
        EXPECT_EQ(below(above), handleOf(moved.handle()));
    }
    // Behind a topmost window it is among the topmost windows.
    EXPECT_TRUE(GetWindowLongW(moved.handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);

    SetLastError(0);
    // An unknown insert-after handle fails the whole call, so the move to (5, 5) does not happen
    // either.
    EXPECT_FALSE(SetWindowPos(moved.handle(), reinterpret_cast<HWND>(0x7FFF0010), 5, 5, 0, 0,
                              SWP_NOSIZE | SWP_NOACTIVATE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    RECT rect{};
    GetWindowRect(moved.handle(), &rect);
    EXPECT_EQ(rect.left, 0);
}

TEST_F(GraphicsTest, GdiObjectsSelectAndDeleteAsOnWindows)
{
    const DWORD gdiBefore = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const DWORD userBefore = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HPEN pen = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
    const HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
    const HICON icon = static_cast<HICON>(LoadImageW(nullptr, IDI_APPLICATION, IMAGE_ICON, 16, 16, 0));
    const HMENU menu = CreatePopupMenu();
    ASSERT_TRUE(pen && brush && bitmap && icon && menu);
    // The screen DC, the memory DC, the pen, the brush and the bitmap count as GDI objects; the
    // icon and the menu count as USER objects.
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdiBefore + 5);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), userBefore + 2);

    // A device context starts with the stock white brush, black pen and system font.
    EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT)), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
    // Selected objects stay until deselected.
    EXPECT_FALSE(DeleteObject(brush));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(BLACK_PEN));

    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdiBefore);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), userBefore);

    // Deleted objects are refused.
    const HDC again = CreateCompatibleDC(nullptr);
    // The deleted pen's handle is refused by selection, by filling and by a second delete.
    EXPECT_EQ(SelectObject(again, pen), nullptr);
    const RECT rect{0, 0, 1, 1};
    EXPECT_EQ(FillRect(again, &rect, brush), 0);
    EXPECT_FALSE(DeleteObject(pen));
    DeleteDC(again);
}

TEST_F(GraphicsTest, ADibSectionShowsGdiDrawingInItsBitsWithoutAlpha)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 40;
    // A negative height makes the DIB top-down, so row 0 starts at bits.
    info.bmiHeader.biHeight = -4;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    ASSERT_NE(bits, nullptr);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, dib);
    // A one-pixel dashed pen: 18 pixels on, 6 off, along the top from the left.
    const HPEN dashed = CreatePen(PS_DASH, 1, RGB(0x12, 0x34, 0x56));
    SelectObject(dc, dashed);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    ASSERT_TRUE(Rectangle(dc, 0, 0, 40, 4));
    const auto* pixels = static_cast<const uint32_t*>(bits);
    // Pixel 39 is left out. At x 0..17 and 24..38, x % 24 < 18 gives the pen colour, and 18..23
    // give 0. In memory the colour reads as 0x00123456, with no alpha set.
    for (int x = 0; x < 39; ++x)
        EXPECT_EQ(pixels[x], (x % 24) < 18 ? 0x00123456u : 0u) << x;
    // Row 1, column 20, inside the rectangle.
    EXPECT_EQ(pixels[40 + 20], 0u); // a hollow brush leaves the inside
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(dashed);
    SelectObject(dc, previous);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(dib));

    // Bottom-up and other depths are not made here.
    info.bmiHeader.biHeight = 4;
    // A positive height would be bottom-up.
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    info.bmiHeader.biHeight = -4;
    info.bmiHeader.biBitCount = 24;
    // 24 bits per pixel is refused as well.
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

} // namespace
