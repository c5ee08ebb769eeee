// The layout editor with the partition's base class (feature flags 0x1F), every monitor in edit
// mode: clicks make, turn and delete lines, the instructions and "too small" tips, undo across
// monitors, the toolbar following the mouse, the Esc confirmation, pinches and touch.
#include "EditorFixture.h"

#include "support/WaitUntil.h"

#include <DPTipWindow.h>

#include <commctrl.h>
#include <PartitionMessage.h>
#include <PartitionMessageQueue.h>

#include <EditCells.h>

#include <sim/MessageBoxes.h>
#include <sim/Tooltips.h>
#include <sim/TouchScreen.h>
#include <sim/WindowSurfaces.h>

#include <gtest/gtest.h>

namespace {

using test::waitUntil;

// Opaque grey and white as 32-bit pixels with alpha in the top byte, compared with what the
// simulated window surfaces report for outlines and cell interiors.
constexpr uint32_t kGrey = 0xFF808080;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Each test starts the product with the unchanged base partition plugin, so any flag or layout
// behaviour seen here is the default one.
class EditorOnDefaultMachineTest : public test::EditorTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startProduct(VMK::pluginBuilderOf<VMK::DesktopPartitonPlugin>()));
        // Fails in SetUp if monitor 0's default flags ever differ from 0x1F, before any test
        // relies on them.
        ASSERT_EQ(partition().getFeatureFlags(0), 0x1Fu);
    }
    // Every monitor edited, the cursor on the DELL, each monitor's cells one whole cell.
    void editEveryMonitor()
    {
        // The stored cells are replaced after entering edit mode, so every test using this starts
        // from one cell per monitor whatever layouts were stored before.
        editAsStored();
        ASSERT_TRUE(model().setCells(1, {kDell}));
        ASSERT_TRUE(model().setCells(2, {kAoc}));
    }
    void editAsStored()
    {
        // Moving first puts the cursor on the DELL (x 0..3839) when editing begins; editState() is
        // streamed only on failure, to show why editing did not start.
        mouse().moveTo(1000, 1000);
        ASSERT_TRUE(editOn({1, 2}, 0)) << editState();
    }
    // Inclusive cells: right and bottom are the last pixel, so the DELL's 3840 by 2112 work area
    // is 0..3839 by 0..2111 and the AOC's begins at x 3840.
    static constexpr RECT kDell{0, 0, 3839, 2111};
    static constexpr RECT kAoc{3840, 0, 5759, 1079};
};

// Formats cells as "{l, t, r, b} " for failure messages; an empty list gives an empty string.
std::string text(const std::vector<RECT>& cells)
{
    std::string shown;
    for (const RECT& cell : cells)
        shown += "{" + std::to_string(cell.left) + ", " + std::to_string(cell.top) + ", " + std::to_string(cell.right) +
                 ", " + std::to_string(cell.bottom) + "} ";
    return shown;
}

// Order matters: the same rectangles in another order count as different.
bool sameCells(const std::vector<RECT>& cells, const std::vector<RECT>& expected)
{
    if (cells.size() != expected.size())
        return false;
    for (size_t i = 0; i < cells.size(); ++i)
        if (!EqualRect(&cells[i], &expected[i]))
            return false;
    return true;
}

TEST_F(EditorOnDefaultMachineTest, ClicksMakeTurnAndDeleteALineThatIsPaintedAndPressesNearTheEdgeAreIgnored)
{
    editEveryMonitor();
    const HWND dell = overlays().gridWindowOf(1);
    // 15 pixels from the work area's left edge: ignored.
    click({15, 1000});
    EXPECT_TRUE(sameCells(cells(1), {kDell}));

    // A click in the cell's middle cuts it horizontally at the click's row: the upper cell ends at
    // 1000, the lower begins at 1001.
    click({1000, 1000});
    ASSERT_TRUE(waitUntil([&] { return cells(1).size() == 2; }));
    EXPECT_TRUE(sameCells(cells(1), {{0, 0, 3839, 1000}, {0, 1001, 3839, 2111}})) << text(cells(1));
    auto& surfaces = machine().component<sim::WindowSurfaces>();
    // The outlines are 3 pixels wide and grey, the cells white inside.
    EXPECT_TRUE(waitUntil([&] {
        // No surface yet counts as not painted, so the wait keeps retrying; rows 1000 and 1001 lie
        // on the line, rows 500 and 1500 inside the two cells.
        const auto surface = surfaces.surface(handleOf(dell));
        return surface && surface->pixel(500, 1000) == kGrey && surface->pixel(500, 1001) == kGrey &&
               surface->pixel(500, 500) == kWhite && surface->pixel(500, 1500) == kWhite;
    }));

    click({1000, 1000}); // the same place: turned vertical
    // The vertical line goes to the cell's middle, not the click's x: 3840 / 2 = 1920, so the left
    // cell ends at 1919.
    ASSERT_TRUE(waitUntil([&] { return sameCells(cells(1), {{0, 0, 1919, 2111}, {1920, 0, 3839, 2111}}); }))
        << text(cells(1));
    click({1000, 1000}); // a third time: deleted
    EXPECT_TRUE(waitUntil([&] { return sameCells(cells(1), {kDell}); }));
}

TEST_F(EditorOnDefaultMachineTest, TheInstructionsShowAtTheStartAndHideAfterTenSecondsOfMachineTime)
{
    // On the fixture's stepped time a busy host's pauses pass for no machine time: a late hiding shows.
    const uint64_t before = clock().nowMs();
    editEveryMonitor();
    VMK::DPTipWindow& tip = VMK::DPTipWindow::process();
    ASSERT_TRUE(waitUntil([&] { return visible(tip.window()); }));
    // Taken once the tip is first seen, so the upper bound below measures from showing, not from
    // the test's start.
    const uint64_t seenAt = clock().nowMs();
    EXPECT_EQ(tip.lines(), (std::vector<std::wstring>{L"First left click creates a horizontal boundary line",
                                                      L"Second left rotates to vertical boundary line",
                                                      L"Third left click deletes the boundary line."}));
    ASSERT_TRUE(waitUntil([&] { return !visible(tip.window()); }, 30000));
    const uint64_t hiddenAt = clock().nowMs();
    // At least ten seconds after editing began, and within 10.5 seconds of being seen, so a late
    // hide fails.
    EXPECT_GE(hiddenAt - before, 10000u);
    EXPECT_LT(hiddenAt - seenAt, 10500u);
}

TEST_F(EditorOnDefaultMachineTest, ACellCutIntoCellsNarrowerThanTwoHundredPixelsShowsTheTooSmallTip)
{
    editEveryMonitor();
    // The AOC becomes a 360-pixel-wide cell (3840..4199) and a 1560-wide one, so that halving the
    // first gives cells under 200.
    ASSERT_TRUE(model().setCells(2, {{3840, 0, 4199, 1079}, {4200, 0, 5759, 1079}}));
    // The first click at x 4000 lands in the narrow cell and adds a horizontal line.
    click({4000, 500});
    click({4000, 500}); // turned vertical: two cells of 180 pixels
    // Three cells: the two 180-pixel halves plus the untouched wide cell.
    ASSERT_TRUE(waitUntil([&] { return cells(2).size() == 3; }));
    VMK::DPTipWindow& tip = VMK::DPTipWindow::process();
    EXPECT_TRUE(waitUntil([&] {
        return visible(tip.window()) && tip.lines() == std::vector<std::wstring>{L"The partition is too small."};
    }));
}

TEST_F(EditorOnDefaultMachineTest, UndoFromAnotherMonitorsGridUndoesTheChangeMadeLast)
{
    editEveryMonitor();
    click({1000, 1000});
    ASSERT_TRUE(waitUntil([&] { return cells(1).size() == 2; }));
    // Posted to the AOC's grid while the change was on the DELL, so the undo is not per-monitor.
    PostMessageW(overlays().gridWindowOf(2), WM_COMMAND, 100, 0);
    EXPECT_TRUE(waitUntil([&] { return sameCells(cells(1), {kDell}); }));
    // The AOC, which had no change, keeps its one whole cell.
    EXPECT_TRUE(sameCells(cells(2), {kAoc}));
}

TEST_F(EditorOnDefaultMachineTest, TheToolbarFollowsTheMouseToTheTopRightCornerOfTheOtherMonitorsGrid)
{
    editEveryMonitor();
    VMK::DPEditToolbar& toolbar = *VMK::DPEditToolbar::current();
    // The toolbar takes its screen, then moves there: its place is read once the window thread
    // has done what it was given.
    ASSERT_TRUE(waitUntil([&] { return toolbar.screen() == 1; }) && windowThreadDone());
    // The toolbar sits 10 pixels in from the DELL's right edge (3840 - 3830) and 13 from the top,
    // 214 wide and 40 high.
    EXPECT_EQ(test::edges(windowRect(toolbar.window())), (test::Edges{3616, 13, 3830, 53}));
    mouse().moveTo(4500, 500);
    ASSERT_TRUE(waitUntil([&] { return toolbar.screen() == 2; }) && windowThreadDone());
    // The same offsets on the AOC: 5760 - 10 = 5750, 5750 - 214 = 5536.
    EXPECT_EQ(test::edges(windowRect(toolbar.window())), (test::Edges{5536, 13, 5750, 53}));
    // Moving also gives the toolbar the AOC's grid as owner.
    EXPECT_EQ(toolbar.owner(), overlays().gridWindowOf(2));

    // One tooltip per button, over its rectangle.
    const auto control = machine().component<sim::Tooltips>().control(handleOf(toolbar.tooltips()));
    ASSERT_TRUE(control.has_value());
    EXPECT_TRUE(control->active);
    struct Tool {
        int left;
        int right;
        const wchar_t* text;
    };
    // Indexed by tool id, not by screen order: each button is 30 pixels wide and spans rows 9..39
    // of the toolbar.
    const Tool expected[] = {
        {109, 139, L"Click to select and highlight the line. Then click the Trash Can to remove."},
        {74, 104, L"Click to Undo the last action"},
        {5, 35, L"Click to Save the Customized setting"},
        {179, 209, L"Click to Exit edit mode without saving"},
        {144, 174, L"Erase all partitions"},
    };
    ASSERT_EQ(control->tools.size(), std::size(expected));
    for (const sim::TooltipTool& tool : control->tools) {
        // Each id must be below 5 to index the table; the size check above already demands five
        // tools.
        ASSERT_LT(tool.id, std::size(expected));
        const Tool& want = expected[tool.id];
        EXPECT_EQ(tool.window, handleOf(toolbar.window()));
        EXPECT_EQ(tool.text, want.text) << tool.id;
        EXPECT_EQ(test::edges(RECT{tool.rect.left, tool.rect.top, tool.rect.right, tool.rect.bottom}),
                  (test::Edges{want.left, 9, want.right, 39}))
            << tool.id;
        // TTF_SUBCLASS makes the tooltip control subclass the toolbar window to see its mouse
        // messages itself.
        EXPECT_NE(tool.flags & TTF_SUBCLASS, 0u);
    }
}

TEST_F(EditorOnDefaultMachineTest, EscAnsweredCancelKeepsEditingAndAnsweredOkRevertsEveryMonitor)
{
    // The stored cells are kept here, not replaced, because the revert is checked against them.
    editAsStored();
    const std::vector<RECT> dellCells = cells(1);
    const std::vector<RECT> aocCells = cells(2);
    // One click per monitor adds a line to each, so both have a change for Ok to undo.
    click({1000, 1000});
    click({4500, 500});
    ASSERT_EQ(cells(1).size(), dellCells.size() + 1);
    ASSERT_EQ(cells(2).size(), aocCells.size() + 1);
    auto& boxes = machine().component<sim::MessageBoxes>();
    const HWND dell = overlays().gridWindowOf(1);

    // The next message box is answered Cancel without being shown to anyone.
    boxes.answerNext(IDCANCEL);
    PostMessageW(dell, WM_KEYDOWN, VK_ESCAPE, 0);
    // Waits until the key has been handled, so the box list below is complete.
    ASSERT_TRUE(inputHandled(dell));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, L"Do you wan to exit without saving?");
    EXPECT_EQ(boxes.shown()[0].caption, L"Customize Desktop Partiton");
    // The low four bits of the type hold the button set.
    EXPECT_EQ(boxes.shown()[0].type & 0xF, static_cast<uint32_t>(MB_OKCANCEL));
    EXPECT_EQ(boxes.shown()[0].owner, handleOf(dell));
    // Cancel leaves edit mode on and the new line in place.
    EXPECT_TRUE(overlays().editing());
    EXPECT_EQ(cells(1).size(), dellCells.size() + 1);

    boxes.answerNext(IDOK);
    PostMessageW(dell, WM_KEYDOWN, VK_ESCAPE, 0);
    // Ok ends editing and hides the grid; both monitors' cells return to the stored ones.
    ASSERT_TRUE(waitUntil([&] { return !overlays().editing() && !visible(dell); }));
    EXPECT_TRUE(sameCells(cells(1), dellCells)) << text(cells(1));
    EXPECT_TRUE(sameCells(cells(2), aocCells)) << text(cells(2));
    EXPECT_FALSE(visible(VMK::DPEditToolbar::current()->window()));
}

TEST_F(EditorOnDefaultMachineTest, StoppingThePartitionEndsTheToolbarWhileGdiplusStillRuns)
{
    editEveryMonitor();
    ASSERT_NE(VMK::DPEditToolbar::current(), nullptr);
    // Stopping the product destroys the toolbar, so current() answers null afterwards.
    product_->stop();
    EXPECT_EQ(VMK::DPEditToolbar::current(), nullptr);
}

TEST_F(EditorOnDefaultMachineTest, APinchGrowsTheTouchedCellOnlyBeyondTenUnitsAndLeavesNoGestureHandleOpen)
{
    editEveryMonitor();
    // Two halves meeting at x 1919/1920, so a touch at x 1000 is in the left cell.
    ASSERT_TRUE(model().setCells(1, {{0, 0, 1919, 2111}, {1920, 0, 3839, 2111}}));
    const HWND dell = overlays().gridWindowOf(1);
    auto& screen = machine().component<sim::TouchScreen>();
    // The zoom goes from the begin's 100 to 110: only 10 units, not beyond ten, so the cells must
    // stay.
    ASSERT_TRUE(screen.gesture({{GID_BEGIN, GF_BEGIN, 1000, 1000, 100}, {GID_ZOOM, 0, 1000, 1000, 110}}));
    ASSERT_TRUE(inputHandled(dell));
    EXPECT_TRUE(sameCells(cells(1), {{0, 0, 1919, 2111}, {1920, 0, 3839, 2111}})) << text(cells(1));

    // Now the zoom reaches 111, then a pan and the end.
    ASSERT_TRUE(screen.gesture({{GID_ZOOM, 0, 1000, 1000, 111}, {GID_PAN, 0, 1010, 1000, 0}, {GID_END, GF_END, 1010, 1000, 0}}));
    ASSERT_TRUE(inputHandled(dell));
    // Only the side off the work area's border moves.
    EXPECT_TRUE(sameCells(cells(1), {{0, 0, 1930, 2111}, {1931, 0, 3839, 2111}})) << text(cells(1));
    // Every gesture info handle opened for these messages was closed again.
    EXPECT_EQ(screen.openGestureInfos(), 0);
}

TEST_F(EditorOnDefaultMachineTest, ATwoFingerTapCatchesALineFiftyPixelsAwayAndElsewhereLeavesNoMode)
{
    editEveryMonitor();
    ASSERT_TRUE(model().setCells(1, {{0, 0, 1919, 2111}, {1920, 0, 3839, 2111}}));
    const HWND dell = overlays().gridWindowOf(1);
    auto& screen = machine().component<sim::TouchScreen>();
    // 40 pixels from the line: beyond the gesture's tolerance of 20, within the tap's 50.
    ASSERT_TRUE(screen.gesture({{GID_TWOFINGERTAP, GF_BEGIN | GF_END, 1960, 500, 0}}));
    ASSERT_TRUE(inputHandled(dell));
    // The tap at x 1960 is 40 pixels right of the line at 1920, yet selects it.
    EXPECT_EQ(model().mode(), VMK::DPEditModel::kVerticalSelected);
    EXPECT_EQ(VMK::lineTolerance().x, 20); // the one the gesture's notification set, back

    // A press-and-tap at x 1000, far from the line, clears the selection.
    ASSERT_TRUE(screen.gesture({{GID_PRESSANDTAP, GF_BEGIN | GF_END, 1000, 1000, 0}}));
    ASSERT_TRUE(inputHandled(dell));
    EXPECT_EQ(model().mode(), VMK::DPEditModel::kIdle);
    // A null instance with IDC_CROSS yields the shared system cross cursor, compared as a number
    // with the simulated cursor.
    EXPECT_EQ(mouse().cursor(), reinterpret_cast<uintptr_t>(LoadCursorW(nullptr, IDC_CROSS)));
    EXPECT_EQ(screen.openGestureInfos(), 0);
}

} // namespace

namespace {

// The base class with touch input instead of gestures.
class TouchPartition : public VMK::DesktopPartitonPlugin {
public:
    using DesktopPartitonPlugin::DesktopPartitonPlugin;
    // 0x200 is added to whatever the base class answers for each monitor, so the other default
    // flags stay set.
    unsigned getFeatureFlags(int monitor) override { return DesktopPartitonPlugin::getFeatureFlags(monitor) | 0x200; }
};

class EditorWithTouchOnDefaultMachineTest : public test::EditorTest {
protected:
    void SetUp() override { ASSERT_TRUE(startProduct(VMK::pluginBuilderOf<TouchPartition>())); }
};

TEST_F(EditorWithTouchOnDefaultMachineTest, APrimaryContactWidensTheLineToleranceUntilATouchWithoutIt)
{
    mouse().moveTo(1000, 1000);
    ASSERT_TRUE(editOn({1, 2}, 0)) << editState();
    const HWND dell = overlays().gridWindowOf(1);
    auto& screen = machine().component<sim::TouchScreen>();
    using Phase = sim::TouchContact::Phase;
    // Packs both tolerances into one number, x times 100 plus y: 1515 is 15 by 15, 202 is 2 by 2.
    const auto tolerance = [] { return VMK::lineTolerance().x * 100 + VMK::lineTolerance().y; };

    // Contact 7 goes down with its last field true; the tolerance becomes 15 by 15.
    ASSERT_TRUE(screen.touch({{7, 1000, 1000, Phase::Down, true}}));
    ASSERT_TRUE(inputHandled(dell));
    EXPECT_EQ(tolerance(), 1515);
    ASSERT_TRUE(screen.touch({{7, 1000, 1000, Phase::Up, true}}));
    ASSERT_TRUE(inputHandled(dell));
    EXPECT_EQ(tolerance(), 1515); // the contact is only forgotten
    // A different contact, 8, moving with its last field false, brings the tolerance back to 2 by
    // 2.
    ASSERT_TRUE(screen.touch({{8, 1000, 1000, Phase::Move, false}}));
    ASSERT_TRUE(inputHandled(dell));
    EXPECT_EQ(tolerance(), 202);

    // Gestures go to the default procedure, which closes their handles.
    ASSERT_TRUE(screen.gesture({{GID_BEGIN, GF_BEGIN, 1000, 1000, 100}, {GID_END, GF_END, 1000, 1000, 0}}));
    ASSERT_TRUE(inputHandled(dell));
    // No gesture handle remains open after the begin and end.
    EXPECT_EQ(screen.openGestureInfos(), 0);
}

// The base class on which lines may not be edited (flag 0x40).
class NoLineEditingPartition : public VMK::DesktopPartitonPlugin {
public:
    using DesktopPartitonPlugin::DesktopPartitonPlugin;
    // 0x40 is added to the base class's flags for every monitor, the other flags kept.
    unsigned getFeatureFlags(int monitor) override { return DesktopPartitonPlugin::getFeatureFlags(monitor) | 0x40; }
};

class EditorWithoutLineEditingOnDefaultMachineTest : public test::EditorTest {
protected:
    void SetUp() override { ASSERT_TRUE(startProduct(VMK::pluginBuilderOf<NoLineEditingPartition>())); }
};

TEST_F(EditorWithoutLineEditingOnDefaultMachineTest, RemoveAndEraseAllShowTheirDisabledImagesAndPostNothing)
{
    mouse().moveTo(1000, 1000);
    ASSERT_TRUE(editOn({1, 2}, 0)) << editState();
    // Two halves give a vertical line at x 1920 for hovering to select.
    ASSERT_TRUE(model().setCells(1, {{0, 0, 1919, 2111}, {1920, 0, 3839, 2111}}));
    const HWND dell = overlays().gridWindowOf(1);
    const HWND toolbar = VMK::DPEditToolbar::current()->window();
    // The toolbar stays at its usual place on the DELL, so the button offsets below hold.
    ASSERT_EQ(test::edges(windowRect(toolbar)), (test::Edges{3616, 13, 3830, 53}));
    // The disabled image is the over file; the others are off.
    EXPECT_EQ(toolbarPixel(109 + 15, 9 + 15), imagePixel(L"dp_btn_remove_over.png", 15, 15));
    EXPECT_EQ(toolbarPixel(144 + 15, 9 + 15), imagePixel(L"dp_btn_eraseall_over.png", 15, 15));
    EXPECT_EQ(toolbarPixel(74 + 15, 9 + 15), imagePixel(L"dp_btn_undo_off.png", 15, 15));

    // The line selected by hovering, then remove and erase all pressed: nothing reaches the grid.
    mouse().moveTo(1920, 500);
    ASSERT_TRUE(inputHandled(dell));
    ASSERT_EQ(model().mode(), VMK::DPEditModel::kVerticalSelected);
    for (const int left : {109, 144}) {
        // Screen point: the toolbar's left 3616 plus the button's offset plus 15; row 13 + 24 is
        // the button's middle, 9 + 15 inside the toolbar.
        const POINT button{3616 + left + 15, 13 + 24};
        mouse().press(sim::MouseButton::Left, button.x, button.y);
        mouse().release(sim::MouseButton::Left, button.x, button.y);
        // The release is handled once the first marker is; a command it posted comes before the second.
        ASSERT_TRUE(inputHandled(dell));
        ASSERT_TRUE(inputHandled(dell));
        // The vertical line survives both presses: still two cells.
        EXPECT_EQ(cells(1).size(), 2u) << left;
    }
}

} // namespace
