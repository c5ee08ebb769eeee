// The rectangle helpers, and a plain Win32 program that includes <windows.h> before the C++
// standard headers and uses them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Coordinates as "left,top,right,bottom", so that a failure shows the whole rectangle.
std::string text(const RECT& rect)
{
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
           std::to_string(rect.bottom);
}

// A preset output value, so a check can tell whether an operation overwrote it. For example, a
// failed intersection has to write 0,0,0,0 rather than leave -7s behind.
constexpr RECT kGarbage{-7, -7, -7, -7};

struct PairCase {
    const char* what;
    RECT first;
    RECT second;
    BOOL answer;
    RECT result;
};

// Each case's answer and result rectangle, which starts out as garbage.
template <size_t N>
void expectEach(BOOL(WINAPI* operation)(LPRECT, const RECT*, const RECT*), const PairCase (&cases)[N])
{
    // Each case starts from garbage, so every expected result, zeroes included, must actually have
    // been written.
    for (const PairCase& c : cases) {
        RECT result = kGarbage;
        EXPECT_EQ(operation(&result, &c.first, &c.second), c.answer) << c.what;
        EXPECT_EQ(text(result), text(c.result)) << c.what;
    }
}

TEST(RectanglesTest, IntersectionIsEmptyAndZeroedWhenNothingOverlaps)
{
    // For "overlap" the result is the larger lefts and tops and the smaller rights and bottoms:
    // max(0,50)=50, max(0,25)=25, min(100,200)=100, min(50,80)=50. For "edges touch" the left and
    // right both come out as 100, so the result is empty: FALSE, and the output is zeroed.
    const PairCase cases[] = {
        {"overlap", {0, 0, 100, 50}, {50, 25, 200, 80}, TRUE, {50, 25, 100, 50}},
        {"inside", {0, 0, 100, 100}, {10, 20, 30, 40}, TRUE, {10, 20, 30, 40}},
        {"edges touch", {0, 0, 100, 50}, {100, 0, 200, 50}, FALSE, {0, 0, 0, 0}},
        {"apart", {0, 0, 10, 10}, {20, 20, 30, 30}, FALSE, {0, 0, 0, 0}},
        {"first has no width", {10, 0, 10, 50}, {0, 0, 100, 100}, FALSE, {0, 0, 0, 0}},
        {"second upside down", {0, 0, 100, 100}, {10, 60, 50, 20}, FALSE, {0, 0, 0, 0}},
        {"both empty", {0, 0, 0, 0}, {0, 0, 0, 0}, FALSE, {0, 0, 0, 0}},
    };
    expectEach(IntersectRect, cases);
}

TEST(RectanglesTest, UnionIgnoresEmptyRectanglesWhereverTheyLie)
{
    // The union takes the smaller lefts and tops and the larger rights and bottoms: 0, 0, 40, 50.
    // An empty rectangle is skipped even when it lies far away; -500,-500,-500,900 has no width,
    // so the other rectangle is returned alone.
    const PairCase cases[] = {
        {"apart", {0, 0, 10, 10}, {20, 30, 40, 50}, TRUE, {0, 0, 40, 50}},
        {"first empty far away", {-500, -500, -500, 900}, {20, 30, 40, 50}, TRUE, {20, 30, 40, 50}},
        {"second empty far away", {20, 30, 40, 50}, {900, 900, 100, 100}, TRUE, {20, 30, 40, 50}},
        {"both empty", {5, 5, 5, 9}, {0, 0, 0, 0}, FALSE, {0, 0, 0, 0}},
    };
    expectEach(UnionRect, cases);
}

TEST(RectanglesTest, APointOnTheRightOrBottomEdgeLiesOutside)
{
    const RECT rect{10, 20, 30, 40};
    struct Case {
        POINT point;
        BOOL inside;
    };
    // The right edge 30 and bottom edge 40 are exclusive, so 29,39 is the last point inside.
    const Case cases[] = {
        {{10, 20}, TRUE}, {{29, 39}, TRUE}, {{30, 20}, FALSE}, {{10, 40}, FALSE}, {{9, 25}, FALSE}, {{15, 19}, FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PtInRect(&rect, c.point), c.inside) << c.point.x << "," << c.point.y;
    // A rectangle with no width holds no point, not even one on its left edge.
    const RECT empty{10, 10, 10, 20};
    EXPECT_FALSE(PtInRect(&empty, POINT{10, 15}));
}

TEST(RectanglesTest, EmptinessMeansNoArea)
{
    const RECT noWidth{5, 0, 5, 10};
    const RECT upsideDown{0, 10, 10, 0};
    const RECT onePixel{0, 0, 1, 1};
    // A rectangle is empty when right <= left or bottom <= top, and a null pointer also counts as
    // empty.
    EXPECT_TRUE(IsRectEmpty(&noWidth));
    EXPECT_TRUE(IsRectEmpty(&upsideDown));
    EXPECT_FALSE(IsRectEmpty(&onePixel));
    EXPECT_TRUE(IsRectEmpty(nullptr));
}

TEST(RectanglesTest, SettingMovingAndGrowing)
{
    RECT rect = kGarbage;
    ASSERT_TRUE(SetRect(&rect, 1, 2, 3, 4));
    EXPECT_EQ(text(rect), "1,2,3,4");
    // 1+10=11, 2-20=-18, 3+10=13, 4-20=-16.
    ASSERT_TRUE(OffsetRect(&rect, 10, -20));
    EXPECT_EQ(text(rect), "11,-18,13,-16");
    // The horizontal 2 grows each side: 11-2=9 and 13+2=15. The vertical -1 shrinks each side:
    // -18+1=-17 and -16-1=-17, which leaves zero height, so the rectangle is empty.
    ASSERT_TRUE(InflateRect(&rect, 2, -1));
    EXPECT_EQ(text(rect), "9,-17,15,-17");
    EXPECT_TRUE(IsRectEmpty(&rect));

    RECT copy = kGarbage;
    ASSERT_TRUE(CopyRect(&copy, &rect));
    EXPECT_TRUE(EqualRect(&copy, &rect));
    copy.bottom += 1;
    EXPECT_FALSE(EqualRect(&copy, &rect));
    ASSERT_TRUE(SetRectEmpty(&copy));
    EXPECT_EQ(text(copy), "0,0,0,0");
}

TEST(RectanglesTest, NullPointersAreRefused)
{
    RECT rect{0, 0, 10, 10};
    EXPECT_FALSE(SetRect(nullptr, 0, 0, 1, 1));
    EXPECT_FALSE(SetRectEmpty(nullptr));
    EXPECT_FALSE(CopyRect(nullptr, &rect));
    EXPECT_FALSE(CopyRect(&rect, nullptr));
    EXPECT_FALSE(EqualRect(&rect, nullptr));
    EXPECT_FALSE(OffsetRect(nullptr, 1, 1));
    EXPECT_FALSE(InflateRect(nullptr, 1, 1));
    EXPECT_FALSE(IntersectRect(nullptr, &rect, &rect));
    EXPECT_FALSE(UnionRect(&rect, nullptr, &rect));
    EXPECT_FALSE(PtInRect(nullptr, POINT{0, 0}));
    // None of the refused calls wrote into rect.
    EXPECT_EQ(text(rect), "0,0,10,10");
}

// Runs the plain program with its arguments and answers what it printed.
std::string runLayout(const std::string& arguments)
{
    // The macro names the program to run; its arguments are two rectangles and a point.
    const std::string command = std::string(MONOVUE_RECTANGLE_LAYOUT) + " " + arguments;
    FILE* output = popen(command.c_str(), "r");
    if (!output)
        return "not started";
    std::string printed;
    char buffer[256];
    while (std::fgets(buffer, sizeof(buffer), output))
        printed += buffer;
    const int status = pclose(output);
    // A non-zero status is appended to the output, so a mismatch shows how the program ended.
    return status == 0 ? printed : printed + "exit status " + std::to_string(status);
}

TEST(RectanglesTest, APlainWin32ProgramWithTheStandardLibraryBuildsAndRuns)
{
    // The intersection keeps 60..100 by 10..40, and the union covers 0..300 by 0..50. The point
    // 99,10 lies in both. In the second call the edges touch at 100, so there is no intersection,
    // and 100,10 sits on the first rectangle's right edge (outside) and the second's left edge
    // (inside).
    EXPECT_EQ(runLayout("0,0,100,50 60,10,300,40 99,10"), "intersection yes 60,10,100,40\n"
                                                          "union 0,0,300,50 sides 300 50\n"
                                                          "point in first 1 second 1\n");
    EXPECT_EQ(runLayout("0,0,100,50 100,0,160,50 100,10"), "intersection no 0,0,0,0\n"
                                                           "union 0,0,160,50 sides 160 50\n"
                                                           "point in first 0 second 1\n");
}

} // namespace

TEST(RectanglesTest, AWindowRectangleGrowsByTheFrameItsStylesDraw)
{
    // Windows 10 at 96 DPI: a fixed dialog frame of 3, a sizing frame of 8, a thin border of 1,
    // the caption 23 high, the menu bar 20, the sunken client edge 2 and the static edge 1.
    struct Case {
        const char* what;
        DWORD style;
        DWORD exStyle;
        BOOL menu;
        RECT window;
    };
    const Case cases[] = {
        {"popup", WS_POPUP, 0, FALSE, {0, 0, 635, 106}},
        {"caption and system menu", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, FALSE, {-3, -26, 638, 109}},
        {"dialog box edges", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE,
         FALSE, {-5, -28, 640, 111}},
        {"modal frame alone", WS_POPUP, WS_EX_DLGMODALFRAME, FALSE, {-3, -3, 638, 109}},
        {"client edge alone", WS_POPUP, WS_EX_CLIENTEDGE, FALSE, {-2, -2, 637, 108}},
        {"overlapped window with a menu", WS_OVERLAPPEDWINDOW, 0, TRUE, {-8, -51, 643, 114}},
        {"thin border", WS_POPUP | WS_BORDER, WS_EX_STATICEDGE, FALSE, {-2, -2, 637, 108}},
    };
    for (const Case& c : cases) {
        // A client area of 635 by 106. Each style grows it by its frame, for example a caption
        // gives 3 on each side and 3+23=26 on top, and an overlapped window with a menu gives 8
        // and 8+23+20=51.
        RECT rect{0, 0, 635, 106};
        EXPECT_TRUE(AdjustWindowRectEx(&rect, c.style, c.menu, c.exStyle)) << c.what;
        EXPECT_EQ(text(rect), text(c.window)) << c.what;
    }
    RECT moved{100, 50, 200, 80};
    // The caption's frame applied to a moved rectangle: 100-3=97, 50-26=24, 200+3=203, 80+3=83.
    EXPECT_TRUE(AdjustWindowRect(&moved, WS_CAPTION, FALSE));
    EXPECT_EQ(text(moved), "97,24,203,83");
    EXPECT_FALSE(AdjustWindowRectEx(nullptr, WS_CAPTION, FALSE, 0));
}
