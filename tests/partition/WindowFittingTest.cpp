// A target fitted to a window: its minimum and maximum track sizes (scaled for a DPI-unaware
// program), the shift back into the work area, a window that cannot be resized or does not
// answer, and the invisible borders of Windows 10's frames at every DPI.
#include "PlacementFixture.h"

#include <WindowFitting.h>

#include <sim/Modules.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

using test::edges;
using test::Edges;
using test::ProgramWindow;

// The work area the fitted target is pushed back into: 3840 wide and 2112 high, from the origin.
constexpr RECT kDellWork{0, 0, 3840, 2112};

class WindowFittingTest : public test::PlacementTest {
protected:
    // Fits a copy of target, checks the returned flag against fits, and gives back the fitted
    // edges, so each call starts from the caller's rect.
    Edges fitted(const ProgramWindow& window, RECT target, bool fits = true)
    {
        EXPECT_EQ(VMK::fitToWindowLimits(partition, createWindow(window), target, kDellWork), fits);
        return edges(target);
    }
};

// A window of the given size at (100, 100); an empty optional leaves that track limit unset.
ProgramWindow withTracks(LONG width, LONG height, std::optional<SIZE> minTrack, std::optional<SIZE> maxTrack = {})
{
    ProgramWindow window;
    window.rect = {100, 100, 100 + width, 100 + height};
    window.minTrack = minTrack;
    window.maxTrack = maxTrack;
    return window;
}

TEST_F(WindowFittingTest, TheMinimumTrackWidensTheTargetAndShiftsItBackFromTheWorkAreasRightEdge)
{
    const ProgramWindow window = withTracks(400, 300, SIZE{600, 400});
    const RECT zone{3340, 0, 3840, 500}; // 500 x 500 at the work area's right edge
    // The 600 minimum widens 500 to 600, which would end at 3940, past the work area's 3840, so
    // the rect moves left by 100 to 3240; its 500 height already exceeds 400 and stays.
    EXPECT_EQ(fitted(window, zone), (Edges{3240, 0, 3840, 500}));
    EXPECT_EQ(fitted(window, {1000, 1000, 1500, 1500}), (Edges{1000, 1000, 1600, 1500})); // room to the right
    // This zone is 300 high against a 400 minimum, so it grows to end at 2212 and moves up by 100
    // to 1712.
    EXPECT_EQ(fitted(window, {1000, 1812, 1500, 2112 + 0}), (Edges{1000, 1712, 1600, 2112}));

    partition.flags = 0x4000; // keeps the zone's size
    EXPECT_EQ(fitted(window, zone), (Edges{3340, 0, 3840, 500}));
}

TEST_F(WindowFittingTest, TheMaximumTrackCapsTheTargetAndZeroMeansNone)
{
    // A 300x200 maximum shrinks the 500x500 target from its top-left corner; a 0x0 maximum caps
    // nothing, and a 1x1 minimum is already met.
    EXPECT_EQ(fitted(withTracks(400, 300, {}, SIZE{300, 200}), {0, 0, 500, 500}), (Edges{0, 0, 300, 200}));
    EXPECT_EQ(fitted(withTracks(400, 300, SIZE{1, 1}, SIZE{0, 0}), {0, 0, 500, 500}), (Edges{0, 0, 500, 500}));
}

TEST_F(WindowFittingTest, AMinimumWiderThanTheWorkAreaIsNotShifted)
{
    // A 5000 minimum cannot fit the 3840-wide work area, so the rect keeps its left edge at 3340
    // and ends at 8340.
    EXPECT_EQ(fitted(withTracks(400, 300, SIZE{5000, 400}), {3340, 0, 3840, 500}), (Edges{3340, 0, 8340, 500}));
}

TEST_F(WindowFittingTest, AWindowWithoutASizingBorderKeepsItsSize)
{
    ProgramWindow dialog = withTracks(400, 300, SIZE{600, 400});
    // Without WS_THICKFRAME the target takes the window's current 400x300 at its own corner,
    // ignoring the minimum, and the call still returns true.
    dialog.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    EXPECT_EQ(fitted(dialog, {0, 0, 1920, 2112}), (Edges{0, 0, 400, 300}));
}

TEST_F(WindowFittingTest, AHungProgramsWindowIsLeftAloneAtOnce)
{
    // A hung process must not stall the fit: the call returns false before kSizeLimitsTimeoutMs of
    // machine time and leaves the target as given.
    const uint32_t process = startProgram();
    const HWND window = createWindow(process, withTracks(400, 300, SIZE{600, 400}));
    desktop().setHung(process, true);
    RECT target{0, 0, 500, 500};
    // Stepped: "at once" is measured in machine time, whatever a busy host makes of the call.
    clock().setStepped(true);
    const uint64_t before = clock().nowMs();
    EXPECT_FALSE(VMK::fitToWindowLimits(partition, window, target, kDellWork));
    EXPECT_LT(clock().nowMs() - before, uint64_t{VMK::kSizeLimitsTimeoutMs});
    EXPECT_EQ(edges(target), (Edges{0, 0, 500, 500}));
}

// A DPI-unaware program on a 144-DPI monitor: its minimum track counts 1.5 times, also when its
// awareness cannot be asked.
TEST_F(WindowFittingTest, AnUnawareProgramsMinimumTrackIsScaledByTheMonitorsDpi)
{
    desktop().changeMonitorDpi(L"dell-s2817q", 144);
    sim::Desktop::ProcessTraits denied;
    denied.accessDenied = true;
    sim::Desktop::ProcessTraits aware;
    aware.dpiAwareness = sim::Desktop::DpiAwareness::PerMonitor;
    struct Case {
        const char* what;
        sim::Desktop::ProcessTraits traits;
        Edges fitted;
    };
    // At 144 DPI the 600x400 minimum counts as 900x600 for an unaware program and grows the
    // 800x500 target. A per-monitor aware one keeps 600x400, which the target already meets, and
    // one that cannot be opened is scaled as unaware.
    const Case cases[] = {
        {"unaware", {}, {0, 0, 900, 600}},
        {"unaware, cannot be opened", denied, {0, 0, 900, 600}},
        {"per-monitor aware", aware, {0, 0, 800, 500}},
    };
    for (const Case& c : cases) {
        RECT target{0, 0, 800, 500};
        const HWND window = createWindow(startProgram(kEditor, c.traits), withTracks(400, 300, SIZE{600, 400}));
        ASSERT_TRUE(VMK::fitToWindowLimits(partition, window, target, kDellWork)) << c.what;
        EXPECT_EQ(edges(target), c.fitted) << c.what;
    }
}

TEST_F(WindowFittingTest, WithoutTheAccessibilityLibraryTheMinimumTrackIsNotScaled)
{
    machine().component<sim::Modules>().remove(L"oleacc.dll");
    desktop().changeMonitorDpi(L"dell-s2817q", 144);
    // Without oleacc the 600 minimum is taken as is at 144 DPI, so 500 grows only to 600.
    EXPECT_EQ(fitted(withTracks(400, 300, SIZE{600, 400}), {0, 0, 500, 500}), (Edges{0, 0, 600, 500}));
}

TEST(InvisibleBorders, Windows10sBordersGrowWithTheDpiAndTakeOneMoreInsideTheWorkArea)
{
    struct Case {
        UINT dpi;
        std::array<int, 3> inside;
        std::array<int, 3> atEdges;
    };
    // Each row gives left, right and bottom with both flags false and with both true. Below 192
    // DPI, right and bottom take one pixel more with the flags false; the widths step at 120, 144,
    // 168 and 192.
    const Case cases[] = {
        {96, {7, 8, 8}, {7, 7, 7}},         {119, {7, 8, 8}, {7, 7, 7}},         {120, {8, 9, 9}, {8, 8, 8}},
        {143, {8, 9, 9}, {8, 8, 8}},        {144, {9, 10, 10}, {9, 9, 9}},       {167, {9, 10, 10}, {9, 9, 9}},
        {168, {10, 11, 11}, {10, 10, 10}},  {191, {10, 11, 11}, {10, 10, 10}},   {192, {12, 12, 12}, {12, 12, 12}},
        {287, {15, 15, 15}, {15, 15, 15}},  {288, {15, 16, 16}, {15, 15, 16}},   {383, {20, 21, 21}, {20, 20, 21}},
        {384, {20, 20, 21}, {20, 20, 21}},  {479, {24, 24, 25}, {24, 24, 25}},   {480, {24, 25, 24}, {24, 24, 24}},
    };
    for (const Case& c : cases) {
        const VMK::InvisibleBorders inside = VMK::invisibleBordersAt(c.dpi, false, false);
        const VMK::InvisibleBorders atEdges = VMK::invisibleBordersAt(c.dpi, true, true);
        EXPECT_EQ((std::array<int, 3>{inside.left, inside.right, inside.bottom}), c.inside) << c.dpi;
        EXPECT_EQ((std::array<int, 3>{atEdges.left, atEdges.right, atEdges.bottom}), c.atEdges) << c.dpi;
    }
}

TEST_F(WindowFittingTest, OnWindows10AWindowWithASystemMenuGrowsByItsMonitorsBorders)
{
    struct Case {
        const char* what;
        DWORD style;
        RECT target;
        Edges grown;
    };
    // Left half: the left edge grows 7 to -7, the right 8 to 1928 and the bottom 7 to 2119.
    // Middle: left 7, right and bottom 8. The top never moves, and without WS_SYSMENU nothing
    // grows.
    const Case cases[] = {
        {"left half", WS_OVERLAPPEDWINDOW, {0, 0, 1920, 2112}, {-7, 0, 1928, 2119}},
        {"middle", WS_OVERLAPPEDWINDOW, {100, 100, 500, 500}, {93, 100, 508, 508}},
        {"without a system menu", WS_OVERLAPPED | WS_THICKFRAME, {0, 0, 1920, 2112}, {0, 0, 1920, 2112}},
    };
    for (const Case& c : cases) {
        ProgramWindow window;
        window.style = c.style;
        RECT target = c.target;
        VMK::addInvisibleBorders(createWindow(window), target, kDellWork);
        EXPECT_EQ(edges(target), c.grown) << c.what;
    }
    // At 288 DPI the left half grows 15 to the left, 16 to the right and 16 at the bottom.
    desktop().changeMonitorDpi(L"dell-s2817q", 288);
    RECT target{0, 0, 1920, 2112};
    VMK::addInvisibleBorders(createWindow({}), target, kDellWork);
    EXPECT_EQ(edges(target), (Edges{-15, 0, 1936, 2128}));
}

// Without the workstation information the version check answers.
TEST_F(WindowFittingTest, WithoutTheNetworkLibraryWindows10IsKnownByItsVersion)
{
    machine().component<sim::Modules>().remove(L"netapi32.dll");
    RECT target{0, 0, 1920, 2112};
    // The same -7, +8 and +7 growth as the left half with the library present.
    VMK::addInvisibleBorders(createWindow({}), target, kDellWork);
    EXPECT_EQ(edges(target), (Edges{-7, 0, 1928, 2119}));
}

// Windows before 10: the frame drawn outside a themed window, when the visual style draws it
// partly transparent. Each machine runs in a process of its own, as the version is asked once.
struct OlderWindows {
    const char* name;
    // Version numbers as strings, written into the description's windows element.
    const char* major;
    const char* minor;
    // Fills the description's theme-frame-transparent attribute.
    bool transparentFrame;
    Edges ordinary;  // an ordinary program's window
    Edges ownFrame;  // a program that draws its own frame
    Edges universal; // the universal-application frame
};

// gtest calls this to print a parameter, so failures show its name instead of its bytes.
void PrintTo(const OlderWindows& windows, std::ostream* out)
{
    *out << windows.name;
}

// XML for a one-monitor 1920x1080 machine with the given version and frame transparency; build
// 9600 is the same for all three.
std::string describe(const OlderWindows& windows)
{
    return std::string(R"(<machine name="older"><system theme-frame-transparent=")") +
           (windows.transparentFrame ? "true" : "false") + R"("><windows major=")" + windows.major +
           R"(" minor=")" + windows.minor + R"(" build="9600"/></system><displays><adapter sources="1">)"
           R"(<monitor id="main" mode="1920x1080@60"><modes>1920x1080@60</modes></monitor></adapter></displays></machine>)";
}

constexpr Edges kUnchanged{100, 100, 500, 500};
// The Windows 8 frame grows the 100..500 target by 7 to the left, right and bottom; the universal
// frame grows it by 10; the top stays in both.
constexpr Edges kWindows8Frame{93, 100, 507, 507};
constexpr Edges kUniversalFrame{90, 100, 510, 510};

class OlderWindowsBordersTest : public test::PlacementTest, public ::testing::WithParamInterface<OlderWindows> {
protected:
    // Each parameter gets its own machine, built from describe and handed to the fixture's base.
    OlderWindowsBordersTest() : PlacementTest(describe(GetParam())) {}

    Edges grown(const std::wstring& className, const std::wstring& title)
    {
        ProgramWindow window;
        window.className = className;
        window.title = title;
        RECT target{100, 100, 500, 500};
        // A 1920x1040 work area on the 1080-high monitor, so the 100..500 target touches none of
        // its edges.
        VMK::addInvisibleBorders(createWindow(window), target, {0, 0, 1920, 1040});
        return edges(target);
    }
};

TEST_P(OlderWindowsBordersTest, ThemedFramesTakeSevenPixelsFromWindows8AndTenInTheUniversalFrame)
{
    const OlderWindows& windows = GetParam();
    // Ordinary windows grow only on the themed, transparent 8.1 machine. The Office and Slack
    // titles keep their rect on every machine, and the ApplicationFrameWindow class takes the
    // 10-pixel frame wherever the frame is transparent.
    EXPECT_EQ(grown(L"EditorFrame", L"notes.txt - Editor"), windows.ordinary);
    for (const wchar_t* title : {L"Book1 - Excel", L"Document1 - Word", L"Slides - PowerPoint", L"general - Slack"})
        EXPECT_EQ(grown(L"EditorFrame", title), windows.ownFrame);
    EXPECT_EQ(grown(L"ApplicationFrameWindow", L"Document1 - Word"), windows.universal);
}

// The last argument names each instantiation by its name field.
INSTANTIATE_TEST_SUITE_P(
    Machines, OlderWindowsBordersTest,
    ::testing::Values(OlderWindows{"Windows81Themed", "6", "3", true, kWindows8Frame, kUnchanged, kUniversalFrame},
                      OlderWindows{"Windows81Opaque", "6", "3", false, kUnchanged, kUnchanged, kUnchanged},
                      OlderWindows{"Windows7Themed", "6", "1", true, kUnchanged, kUnchanged, kUniversalFrame}),
    [](const ::testing::TestParamInfo<OlderWindows>& info) { return std::string(info.param.name); });

} // namespace
