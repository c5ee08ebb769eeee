// The partition editor's model on two screens with their work areas given as data (the DELL
// with the taskbar below, the AOC beside it): clicks that make, turn and delete lines, hovering
// and cursors, the drag limits, removing a line, zoom, undo over both screens, the saved
// "CustomGrids" value read back by the settings, refused screens, and two threads at once.
#include "PartitionFixture.h"

#include <CustomGrids.h>
#include <DPEditModel.h>
#include <DPSettings.h>
#include <IDPEditChrome.h>
#include <IStorage.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <thread>

namespace {

using Box = std::array<LONG, 4>;
using Boxes = std::vector<Box>;

// Work areas in pixels, with right and bottom taken as the last pixel inside, so the AOC spans
// 1921 × 1081 pixels; the area sum at the end relies on this.
constexpr RECT kDellArea{0, 0, 3840, 2112};
constexpr RECT kAocArea{3840, 0, 5760, 1080};
// Screen numbers as the model takes them; numbers outside 1 to 8 are refused.
constexpr int kDell = 1;
constexpr int kAoc = 2;

// An array compares element by element and prints in a failed expectation, which a RECT does not,
// so cells are checked as Boxes.
Box box(const RECT& rect)
{
    return {rect.left, rect.top, rect.right, rect.bottom};
}

std::vector<RECT> rects(const Boxes& boxes)
{
    std::vector<RECT> out;
    for (const Box& b : boxes)
        out.push_back({b[0], b[1], b[2], b[3]});
    return out;
}

// With no module given, LoadCursorW returns the shared system cursor, so its handle can be
// compared with what GetCursor reports.
HCURSOR standardCursor(const wchar_t* name)
{
    return LoadCursorW(nullptr, name);
}

// The system's work areas are these, whatever the machine says.
class DataEditModel : public VMK::DPEditModel {
public:
    using DPEditModel::DPEditModel;

protected:
    // Only screens 1 and 2 have a work area; any other number fails here.
    bool systemWorkArea(int screen, RECT& workArea) override
    {
        if (screen != kDell && screen != kAoc)
            return false;
        workArea = screen == kDell ? kDellArea : kAocArea;
        return true;
    }
};

// Keeps each chrome call in the order made, so the sequence of moves and hides can be compared as
// a whole.
class RecordingChrome : public VMK::IDPEditChrome {
public:
    void moveToScreen(int screen) override { calls.push_back("move " + std::to_string(screen)); }
    void hideToolbar() override { calls.push_back("hide toolbar"); }
    void hideTip() override { calls.push_back("hide tip"); }
    std::vector<std::string> calls;
};

class DPEditModelTest : public test::PartitionTest {
protected:
    DPEditModelTest() : PartitionTest(kFast) {}

    // Starts the product on these screens, builds the model over its displays, partition and
    // storage, and loads the custom sets into pixel cells before any edit.
    DataEditModel& make(test::PartitionKind kind = test::PartitionKind::Base,
                        const std::vector<VMK::DisplayInfo>& screens = test::twoScreens())
    {
        start(screens, kind);
        model_ = std::make_unique<DataEditModel>(&displays(), &partition(), dynamic_cast<VMK::IStorage*>(&product()));
        model_->load();
        return *model_;
    }

    // A fresh editing state with these cells on the screen.
    void reset(int screen, const Boxes& cells)
    {
        // Loading first drops the edits of the previous case; the undo counts checked after a
        // reset assume no entries remain from it.
        model_->load();
        model_->setCells(screen, rects(cells));
    }

    Boxes cells(int screen)
    {
        std::vector<RECT> list;
        // The model's order is by left, then right, then top, then bottom, which the expected
        // lists follow.
        model_->getCells(screen, list);
        Boxes out;
        for (const RECT& cell : list)
            out.push_back(box(cell));
        return out;
    }

    std::unique_ptr<DataEditModel> model_;
};

TEST_F(DPEditModelTest, LoadGivesEveryScreenItsFirstCustomSetInPixelsOfItsWorkArea)
{
    start(test::twoScreens());
    // Set 0 of the AOC holds two halves; it is stored before the model exists so that load picks
    // it up.
    ASSERT_TRUE(partition().setCustomZonesAt(kAoc, {{0.0f, 0.0f, 0.5f, 1.0f}, {0.5f, 0.0f, 1.0f, 1.0f}}, 0));
    model_ = std::make_unique<DataEditModel>(&displays(), &partition(), dynamic_cast<VMK::IStorage*>(&product()));
    model_->load();
    // 0.5 of the 1920-pixel width gives 3840 + 960 = 4800; the second half starts one pixel later,
    // at 4801, so neighbouring cells never share a pixel.
    EXPECT_EQ(cells(kAoc), (Boxes{{3840, 0, 4800, 1080}, {4801, 0, 5760, 1080}}));
    EXPECT_EQ(cells(kDell), (Boxes{box(kDellArea)})); // no custom set: the current layout's one zone
    EXPECT_EQ(model_->snapshot().screens(), (std::vector<int>{kDell, kAoc}));
    EXPECT_EQ(model_->mode(), VMK::DPEditModel::kIdle);
    // An empty selection reads as right and bottom below left and top.
    EXPECT_EQ(box(model_->selection()), (Box{0, 0, -1, -1}));
}

// The cut line keeps 200 pixels from the cell's top and bottom: y 150 and 199 move to 200, y 1000
// moves to 1080 − 200 = 880, and a cell from 0 to 399, too low for both margins, is cut in its
// middle at 199.
TEST_F(DPEditModelTest, AFirstClickCutsTheCellTwoHundredPixelsFromItsEdgesOrInTheMiddleOfALowCell)
{
    auto& model = make();
    const struct {
        Boxes cells;
        POINT click;
        LONG line;
    } cases[] = {
        {{box(kAocArea)}, {4000, 150}, 200},  {{box(kAocArea)}, {4000, 199}, 200},
        {{box(kAocArea)}, {4000, 200}, 200},  {{box(kAocArea)}, {4000, 500}, 500},
        {{box(kAocArea)}, {4000, 1000}, 880}, {{{3840, 0, 5760, 399}, {3840, 400, 5760, 1080}}, {4000, 50}, 199},
    };
    for (const auto& c : cases) {
        reset(kAoc, c.cells);
        EXPECT_EQ(model.click(kAoc, c.click), VMK::DPEditModel::kNewHorizontal) << c.click.y;
        // A new horizontal line is selected as a box one pixel high over the cell's full width.
        EXPECT_EQ(box(model.selection()), (Box{3840, c.line, 5760, c.line + 1})) << c.click.y;
        const Box top = c.cells.front();
        // The clicked cell becomes the part down to the line and the part from the line's next
        // row; any other cells stay and are sorted into the model's order.
        Boxes expected = {{3840, top[1], 5760, c.line}, {3840, c.line + 1, 5760, top[3]}};
        expected.insert(expected.end(), c.cells.begin() + 1, c.cells.end());
        std::sort(expected.begin(), expected.end(), [](const Box& a, const Box& b) {
            return std::tie(a[0], a[2], a[1], a[3]) < std::tie(b[0], b[2], b[1], b[3]);
        });
        EXPECT_EQ(cells(kAoc), expected) << c.click.y;
    }
}

// The second click turns the line only when it lands within 10 pixels of the first in both x and
// y, bounds included; 11 in either direction is a fresh click that cuts again, giving three cells.
TEST_F(DPEditModelTest, ASecondClickWithinTenPixelsTurnsTheLineVerticalAndAThirdDeletesIt)
{
    auto& model = make();
    const POINT first{4000, 500};
    const struct {
        int dx;
        int dy;
        int mode;
        size_t cellsAfter;
    } cases[] = {
        {10, 10, VMK::DPEditModel::kNewVertical, 2},    {-10, -10, VMK::DPEditModel::kNewVertical, 2},
        {10, -10, VMK::DPEditModel::kNewVertical, 2},   {0, 0, VMK::DPEditModel::kNewVertical, 2},
        {11, 0, VMK::DPEditModel::kNewHorizontal, 3},   {0, 11, VMK::DPEditModel::kNewHorizontal, 3},
        {-11, -11, VMK::DPEditModel::kNewHorizontal, 3},
    };
    for (const auto& c : cases) {
        reset(kAoc, {box(kAocArea)});
        ASSERT_EQ(model.click(kAoc, first), VMK::DPEditModel::kNewHorizontal);
        const POINT second{first.x + c.dx, first.y + c.dy};
        EXPECT_EQ(model.click(kAoc, second), c.mode) << c.dx << "," << c.dy;
        EXPECT_EQ(cells(kAoc).size(), c.cellsAfter) << c.dx << "," << c.dy;
        if (c.mode != VMK::DPEditModel::kNewVertical)
            continue;
        // In the middle of the cell, whatever the click's x.
        EXPECT_EQ(cells(kAoc), (Boxes{{3840, 0, 4800, 1080}, {4801, 0, 5760, 1080}}));
        // The vertical line sits at (3840 + 5760) / 2 = 4800, the selection one pixel wide.
        EXPECT_EQ(box(model.selection()), (Box{4800, 0, 4801, 1080}));
        // A third click on the same point takes the line away, merging the halves back into the
        // work area and returning to idle.
        EXPECT_EQ(model.click(kAoc, second), VMK::DPEditModel::kIdle);
        EXPECT_EQ(cells(kAoc), (Boxes{box(kAocArea)}));
    }
}

TEST_F(DPEditModelTest, CellsBelowTwoHundredPixelsRaiseTheTooSmallFlagUntilTheNextClick)
{
    auto& model = make();
    // A 300-pixel-wide cell cut and turned vertical gives two cells 149 pixels wide.
    reset(kAoc, {{3840, 0, 4139, 1080}, {4140, 0, 5760, 1080}});
    // The first click only cuts horizontally and leaves the cells large enough.
    model.click(kAoc, {4000, 500});
    EXPECT_EQ(model.tooSmall(), VMK::DPEditModel::kFine);
    // Turned vertical at (3840 + 4139) / 2 = 3989, giving 3840 to 3989 and 3990 to 4139.
    model.click(kAoc, {4000, 500});
    EXPECT_EQ(model.tooSmall(), VMK::DPEditModel::kTooNarrow);
    // The next click clears it first.
    model.click(kAoc, {5000, 200});
    EXPECT_EQ(model.tooSmall(), VMK::DPEditModel::kFine);
    // A 399-pixel-high cell cut in its middle gives two cells 199 high.
    reset(kAoc, {{3840, 0, 5760, 399}, {3840, 400, 5760, 1080}});
    model.click(kAoc, {4000, 50});
    EXPECT_EQ(model.tooSmall(), VMK::DPEditModel::kTooLow);
}

// A vertical line may move no closer than 200 pixels to the far side of the cell on either side:
// with the left cell starting at 3840 the line cannot go below 4040, wherever it starts.
TEST_F(DPEditModelTest, ADragStopsTwoHundredPixelsFromTheFarSideOfEachNeighbour)
{
    auto& model = make();
    const struct {
        LONG leftWidth;
        LONG refused;     // just past the limit
        LONG firstAllowed;
    } cases[] = {
        {250, 4039, 4040}, // 50 pixels left of the line at 4090
        {150, 3980, 4040}, // only rightwards, from 50 pixels right of the line at 3990
        {150, 4039, 4040},
    };
    for (const auto& c : cases) {
        const LONG line = 3840 + c.leftWidth;
        reset(kAoc, {{3840, 0, line, 1080}, {line + 1, 0, 5760, 1080}});
        // Hovering on the line selects it, which is what drag then moves.
        EXPECT_TRUE(model.hover(kAoc, {line, 500}));
        EXPECT_EQ(model.mode(), VMK::DPEditModel::kVerticalSelected);
        EXPECT_FALSE(model.drag(kAoc, {c.refused, 500})) << c.leftWidth;
        EXPECT_TRUE(model.drag(kAoc, {c.firstAllowed, 500})) << c.leftWidth;
        EXPECT_EQ(cells(kAoc), (Boxes{{3840, 0, c.firstAllowed, 1080}, {c.firstAllowed + 1, 0, 5760, 1080}}));
        // The line now lies at 4040, so a drag to 4041 changes nothing and reports false.
        EXPECT_FALSE(model.drag(kAoc, {c.firstAllowed + 1, 500})); // one pixel moves nothing
        EXPECT_TRUE(model.drag(kAoc, {c.firstAllowed + 100, 500}));
        // The undo entry is made once for a drag, not for each move; each case starts from a
        // reset, so the count is 1 every time.
        EXPECT_EQ(model.undoCount(kAoc), 1) << "only the drag's first move is undone";
    }
    // A cell pushed out of the work area keeps its size: the AOC's bottom row cannot pass 1080.
    reset(kAoc, {{3840, 0, 5760, 700}, {3840, 701, 5760, 1080}});
    ASSERT_TRUE(model.hover(kAoc, {4000, 700}));
    EXPECT_FALSE(model.drag(kAoc, {4000, 1200}));
}

TEST_F(DPEditModelTest, AMoveThatWouldPushACellOverItsNeighbourIsRefused)
{
    auto& model = make();
    // The left column is cut at 500, the right one is not: the line beside the upper left
    // cell ends at the cut, and the right cell reaches past it.
    const Boxes junction = {{0, 0, 959, 500}, {0, 501, 959, 1080}, {960, 0, 1919, 1080}};
    // The column at 959 is cut at 500 on its left but runs the full height on its right.
    reset(kDell, junction);
    ASSERT_TRUE(model.hover(kDell, {959, 200}));
    // Hovering beside the upper left cell selects the line only along that cell, from 0 to 500.
    ASSERT_EQ(box(model.selection()), (Box{959, 0, 959, 500}));
    // Moving that short line would shift only the upper part of the right cell's left edge, so
    // nothing moves.
    EXPECT_FALSE(model.drag(kDell, {1100, 200}));
    EXPECT_EQ(cells(kDell), junction);
    // A zoom of the upper right cell of the mirrored junction moves neither side edge.
    const Boxes mirrored = {{0, 0, 959, 1080}, {960, 0, 1919, 500}, {960, 501, 1919, 1080}};
    reset(kDell, mirrored);
    // The cell's left neighbour spans the full height and its top lies on the border, so no edge
    // can move; zoom still reports true with the cells unchanged.
    EXPECT_TRUE(model.zoom(kDell, {1400, 250}, 11, 0));
    EXPECT_EQ(cells(kDell), mirrored);
    // A line on the work area's border has cells on one side only and still moves.
    reset(kAoc, {box(kAocArea)});
    // 3841 lies within two pixels of the left border at 3840, which selects the border as a line.
    ASSERT_TRUE(model.hover(kAoc, {3841, 500}));
    EXPECT_TRUE(model.drag(kAoc, {3940, 500}));
    // Only the one cell's left edge moves; nothing is added on its other side.
    EXPECT_EQ(cells(kAoc), (Boxes{{3940, 0, 5760, 1080}}));
}

TEST_F(DPEditModelTest, HoveringShowsTheCursorOfTheModeAndEditingRestoresTheOneBefore)
{
    auto& model = make();
    RecordingChrome chrome;
    model.setChrome(&chrome);
    const HCURSOR before = standardCursor(IDC_ARROW);
    // The cursor set before beginEdit is the one endEdit must bring back.
    SetCursor(before);
    model.beginEdit();
    // Editing starts with the cross cursor.
    EXPECT_EQ(GetCursor(), standardCursor(IDC_CROSS));
    reset(kAoc, {{3840, 0, 4800, 500}, {3840, 501, 4800, 1080}, {4801, 0, 5760, 1080}});
    const struct {
        POINT at;
        int mode;
        const wchar_t* cursor;
    } cases[] = {
        {{4801, 300}, VMK::DPEditModel::kVerticalSelected, IDC_SIZEWE},
        {{4000, 501}, VMK::DPEditModel::kHorizontalSelected, IDC_SIZENS},
        {{4300, 800}, VMK::DPEditModel::kIdle, IDC_CROSS},
    };
    for (const auto& c : cases) {
        model.hover(kAoc, c.at);
        EXPECT_EQ(model.mode(), c.mode) << c.at.x << "," << c.at.y;
        EXPECT_EQ(GetCursor(), standardCursor(c.cursor)) << c.at.x << "," << c.at.y;
    }
    model.endEdit();
    EXPECT_EQ(GetCursor(), before);
    EXPECT_FALSE(model.editing());
    // The chrome is moved to screen 2 three times, and ending the edit hides the toolbar and then
    // the tip, in that order.
    EXPECT_EQ(chrome.calls, (std::vector<std::string>{"move 2", "move 2", "move 2", "hide toolbar", "hide tip"}));
}

TEST_F(DPEditModelTest, ClickingALineLocksItAgainstHoveringAndDragging)
{
    auto& model = make();
    reset(kAoc, {{3840, 0, 4800, 1080}, {4801, 0, 5760, 1080}});
    ASSERT_TRUE(model.hover(kAoc, {4800, 500}));
    // Clicking the hovered line selects it rather than cutting a new one.
    EXPECT_EQ(model.click(kAoc, {4800, 500}), VMK::DPEditModel::kVerticalSelected);
    // While the line is selected, hovering elsewhere neither changes the selection nor the mode.
    EXPECT_FALSE(model.hover(kAoc, {5000, 500}));
    EXPECT_EQ(model.mode(), VMK::DPEditModel::kVerticalSelected);
    // The clicked line is not moved by dragging either.
    EXPECT_FALSE(model.drag(kAoc, {5000, 500}));
    EXPECT_EQ(cells(kAoc), (Boxes{{3840, 0, 4800, 1080}, {4801, 0, 5760, 1080}}));
}

TEST_F(DPEditModelTest, RemovingALineMergesItsNeighboursAtEveryCut)
{
    auto& model = make();
    const struct {
        const char* name;
        Boxes cells;
        RECT line;
        Boxes merged;
    } cases[] = {
        {"horizontal",
         {{0, 0, 959, 500}, {960, 0, 1919, 500}, {0, 501, 639, 1080}, {640, 501, 1279, 1080}, {1280, 501, 1919, 1080}},
         {0, 500, 1919, 500},
         {{0, 0, 639, 1080}, {640, 0, 959, 1080}, {960, 0, 1279, 1080}, {1280, 0, 1919, 1080}}},
        {"vertical",
         {{0, 0, 500, 959}, {0, 960, 500, 1919}, {501, 0, 1080, 639}, {501, 640, 1080, 1279}, {501, 1280, 1080, 1919}},
         {500, 0, 500, 1919},
         {{0, 0, 1080, 639}, {0, 640, 1080, 959}, {0, 960, 1080, 1279}, {0, 1280, 1080, 1919}}},
    };
    for (const auto& c : cases) {
        reset(kDell, c.cells);
        // The line is given as a rectangle of no height, from x 0 to 1919 at y 500.
        ASSERT_TRUE(model.selectLine(kDell, c.line));
        EXPECT_TRUE(model.removeSelectedLine(kDell)) << c.name;
        EXPECT_EQ(cells(kDell), c.merged) << c.name;
        EXPECT_EQ(model.mode(), VMK::DPEditModel::kIdle);
        // Removing the line leaves the undo history empty.
        EXPECT_EQ(model.undoCount(kDell), 0);
    }
}

TEST_F(DPEditModelTest, ALineWithoutNeighboursOnBothSidesAlongItsLengthIsNotRemoved)
{
    auto& model = make();
    // The AOC's left border, selected by hovering within 2 pixels of it: nothing on its left.
    const Boxes aoc = {{3840, 0, 5760, 500}, {3840, 501, 5760, 1080}};
    reset(kAoc, aoc);
    ASSERT_TRUE(model.hover(kAoc, {3841, 200}));
    EXPECT_EQ(box(model.selection()), (Box{3840, 0, 3840, 500}));
    // A border has cells on one side only, so removal fails, leaves the cells and drops the
    // selection.
    EXPECT_FALSE(model.removeSelectedLine(kAoc));
    EXPECT_EQ(cells(kAoc), aoc);
    EXPECT_EQ(model.mode(), VMK::DPEditModel::kIdle);
    // A line shortened at a junction, whose cell above reaches past its end: merging would
    // leave x 640 to 959 above the line uncovered.
    const Boxes junction = {{0, 501, 639, 1080}, {0, 0, 959, 500}, {640, 501, 1919, 1080}, {960, 0, 1919, 500}};
    reset(kDell, junction);
    // Hovering at y 500 picks the lower left cell's top edge at 501, spanning only that cell's
    // width from 0 to 639.
    ASSERT_TRUE(model.hover(kDell, {300, 500}));
    EXPECT_EQ(box(model.selection()), (Box{0, 501, 639, 501}));
    EXPECT_FALSE(model.removeSelectedLine(kDell));
    EXPECT_EQ(cells(kDell), junction);
}

TEST_F(DPEditModelTest, UndoTakesBackTheNewestChangeOfAnyScreen)
{
    auto& model = make();
    // The loaded cells, one per screen, to compare after each undo.
    const Boxes dell = cells(kDell);
    const Boxes aoc = cells(kAoc);
    model.click(kDell, {1000, 1000});
    const Boxes dellCut = cells(kDell);
    model.click(kAoc, {4000, 500});
    // Each screen counts its own entries, yet undo works through one history ordered across both
    // screens.
    EXPECT_EQ(model.undoCount(kDell), 1);
    EXPECT_EQ(model.undoCount(kAoc), 1);
    // The AOC's cut is the newest change, so it goes first while the DELL keeps its cut.
    EXPECT_TRUE(model.undo());
    EXPECT_EQ(cells(kAoc), aoc);
    EXPECT_EQ(cells(kDell), dellCut);
    EXPECT_TRUE(model.undo());
    EXPECT_EQ(cells(kDell), dell);
    // With both changes taken back, undo reports false.
    EXPECT_FALSE(model.undo());
    EXPECT_EQ(model.undoCount(kDell), 0);

    model.click(kAoc, {4000, 500});
    const Boxes aocCut = cells(kAoc);
    // Erasing all is itself undoable: the cut comes back.
    EXPECT_TRUE(model.eraseAll(kAoc));
    EXPECT_EQ(cells(kAoc), (Boxes{box(kAocArea)}));
    EXPECT_TRUE(model.undo());
    EXPECT_EQ(cells(kAoc), aocCut);
}

TEST_F(DPEditModelTest, RevertReturnsToTheCommittedCells)
{
    auto& model = make();
    model.click(kAoc, {4000, 500});
    const Boxes aocCut = cells(kAoc);
    // Commit makes the current cut the state to return to.
    model.commit(kAoc);
    model.click(kAoc, {4000, 800});
    model.eraseAll(kDell);
    // The later cut on the AOC and the erase on the DELL are both dropped; the DELL returns to its
    // loaded single cell.
    model.revertAll();
    EXPECT_EQ(cells(kAoc), aocCut);
    EXPECT_EQ(cells(kDell), (Boxes{box(kDellArea)}));
}

// Zooming moves each edge of the cell under the point by the step, except edges on the work area's
// border, and the neighbours follow; an edge is left in place when moving it would make the cell
// narrower than 200 pixels.
TEST_F(DPEditModelTest, ZoomMovesEveryEdgeOffTheBorderButKeepsTwoHundredPixels)
{
    auto& model = make();
    const struct {
        LONG middleWidth;
        int step;
        Box middleAfter;
    } cases[] = {
        {719, 11, {4429, 0, 5170, 1080}},
        {719, -11, {4451, 0, 5148, 1080}},
        {230, -11, {4451, 0, 4659, 1080}}, // 219 wide after the left edge, so the right one stops at 208
        {205, -11, {4440, 0, 4645, 1080}}, // either edge would leave it below 200
    };
    for (const auto& c : cases) {
        const LONG right = 4440 + c.middleWidth;
        reset(kAoc, {{3840, 0, 4439, 1080}, {4440, 0, right, 1080}, {right + 1, 0, 5760, 1080}});
        EXPECT_TRUE(model.zoom(kAoc, {4450, 500}, c.step, c.step));
        const Box after = c.middleAfter;
        // The top and bottom lie on the work area's border and stay.
        EXPECT_EQ(cells(kAoc), (Boxes{{3840, 0, after[0] - 1, 1080}, after, {after[2] + 1, 0, 5760, 1080}}))
            << c.middleWidth << "/" << c.step;
        EXPECT_EQ(model.mode(), VMK::DPEditModel::kIdle);
        // Zooming leaves no undo entry and no selection.
        EXPECT_EQ(model.undoCount(kAoc), 0);
    }
}

TEST_F(DPEditModelTest, TheProcessesModelServesTheProductNowRunning)
{
    start(test::twoScreens());
    // The first call makes the process-wide model while the first product runs.
    VMK::DPEditModel::process();
    stop();

    // A second product in the same process: its partition's custom set, and a commit through it.
    start(test::twoScreens());
    ASSERT_TRUE(partition().setCustomZonesAt(kAoc, {{0.0f, 0.0f, 0.5f, 1.0f}, {0.5f, 0.0f, 1.0f, 1.0f}}, 0));
    // After the restart, the same call serves the second product: its partition's custom set is
    // loaded and commits go to its storage.
    VMK::DPEditModel& model = VMK::DPEditModel::process();
    std::vector<RECT> loaded;
    ASSERT_TRUE(model.getCells(kAoc, loaded));
    ASSERT_EQ(loaded.size(), 2u);
    // The two halves made one again.
    ASSERT_TRUE(model.setCells(kAoc, {RECT{loaded[0].left, loaded[0].top, loaded[1].right, loaded[1].bottom}}));
    ASSERT_TRUE(model.commit(kAoc));
    VMK::DPSettings settings(dynamic_cast<VMK::IStorage*>(&product()), &displays());
    VMK::ZoneList zones;
    ASSERT_TRUE(settings.loadCustomGrids(kAoc, zones));
    // The merged cell covers the whole work area and reads back as the fraction box 0 to 1 on both
    // axes.
    EXPECT_EQ(zones, (VMK::ZoneList{{0.0f, 0.0f, 1.0f, 1.0f}}));
}

TEST_F(DPEditModelTest, CommitWritesTheCustomGridsValueThatTheSettingsRead)
{
    auto& model = make();
    // Four quarters of the AOC with one-pixel offsets between neighbours.
    reset(kAoc, {{3840, 0, 4800, 540}, {3840, 541, 4800, 1080}, {4801, 0, 5760, 540}, {4801, 541, 5760, 1080}});
    ASSERT_TRUE(model.commit(kAoc));

    VMK::DPSettings settings(dynamic_cast<VMK::IStorage*>(&product()), &displays());
    // The value lies under a sub key named CustomGridFolder below the screen's own key in the
    // current user's hive.
    const std::wstring key = settings.customGridsKeyPath(kAoc) + L"\\CustomGridFolder";
    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened), ERROR_SUCCESS);
    std::array<uint8_t, 256> value{};
    DWORD size = static_cast<DWORD>(value.size());
    DWORD type = REG_NONE;
    ASSERT_EQ(RegQueryValueExW(opened, L"CustomGrids", nullptr, &type, value.data(), &size), ERROR_SUCCESS);
    RegCloseKey(opened);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    // 21 ints of 4 bytes: a count, the reference rectangle and four edges for each of the 4 cells,
    // 1 + 4 + 16 = 21.
    ASSERT_EQ(size, 84u);
    // The count is 5, one more than the cells, and the reference is the work area in pixels.
    const int32_t expected[21] = {5,    3840, 0,   5760, 1080, 3840, 0,    4800, 540,  3840, 541,
                                  4800, 1080, 4801, 0,   5760, 540,  4801, 541,  5760, 1080};
    for (int i = 0; i < 21; ++i) {
        const uint8_t* at = value.data() + 4 * i;
        // Little endian; the top byte is widened to unsigned before the shift by 24 so the sign
        // bit is not shifted into an int.
        const int32_t stored = static_cast<int32_t>(at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24);
        EXPECT_EQ(stored, expected[i]) << "int " << i;
    }

    VMK::ZoneList zones;
    ASSERT_TRUE(settings.loadCustomGrids(kAoc, zones));
    // Converted against the reference, 4800 and 4801 both read as 0.5 and 540 and 541 as 0.5, so
    // the one-pixel offsets are lost.
    EXPECT_EQ(zones, (VMK::ZoneList{{0.0f, 0.0f, 0.5f, 0.5f},
                                    {0.0f, 0.5f, 0.5f, 1.0f},
                                    {0.5f, 0.0f, 1.0f, 0.5f},
                                    {0.5f, 0.5f, 1.0f, 1.0f}}));
}

TEST_F(DPEditModelTest, EachLevelOfTheKeyIsMadeSafeAndAKeyThatCannotBeMadeWritesNothing)
{
    // The model id and serial come from the monitors' EDIDs; a key name longer than 255
    // characters cannot be made.
    auto& model = make(test::PartitionKind::Base,
                       {test::PartitionDisplays::screen(0x10001, L"DEL/40EE", L"..\\J42"),
                        test::PartitionDisplays::screen(0x10002, L"AOC2270", std::wstring(300, L'7'))});
    const std::wstring root = dynamic_cast<VMK::IStorage*>(&product())->getRegistryPath();
    ASSERT_TRUE(model.commit(kDell));
    HKEY opened = nullptr;
    // Each level keeps its text apart from the slash and backslash, which become underscores:
    // "DEL/40EE" as DEL_40EE and "..\J42" as .._J42.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (root + L"\\DEL_40EE\\.._J42\\CustomGridFolder").c_str(), 0, KEY_READ,
                            &opened),
              ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(opened, L"CustomGrids", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    // 9 ints: the count 2, the reference and one cell.
    EXPECT_EQ(size, 36u); // the DELL's one cell
    RegCloseKey(opened);

    model.click(kAoc, {4000, 500});
    const Boxes aocCut = cells(kAoc);
    // The AOC's 300-character serial is too long for a key name, so commit fails.
    EXPECT_FALSE(model.commit(kAoc));
    // Not even the key's first level is left behind.
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, (root + L"\\AOC2270").c_str(), 0, KEY_READ, &opened), ERROR_SUCCESS);
    // The cells are committed all the same: leaving without saving keeps them.
    model.revertAll();
    EXPECT_EQ(cells(kAoc), aocCut);
}

TEST_F(DPEditModelTest, ScreensOutsideOneToEightAreRefusedAndNothingChanges)
{
    auto& model = make();
    const Boxes aoc = cells(kAoc);
    for (int screen : {0, 9, 10}) {
        std::vector<RECT> list;
        RECT rect = {4000, 0, 4000, 1080};
        // Click reports −1 for a refused screen, every other call false.
        EXPECT_EQ(model.click(screen, {4000, 500}), -1);
        EXPECT_FALSE(model.hover(screen, {3841, 500}));
        EXPECT_FALSE(model.drag(screen, {4000, 500}));
        EXPECT_FALSE(model.zoom(screen, {4000, 500}, 11, 11));
        EXPECT_FALSE(model.selectLine(screen, rect));
        EXPECT_FALSE(model.removeSelectedLine(screen));
        EXPECT_FALSE(model.eraseAll(screen));
        EXPECT_FALSE(model.commit(screen));
        EXPECT_FALSE(model.setCells(screen, {kAocArea}));
        EXPECT_FALSE(model.getCells(screen, list));
        EXPECT_FALSE(model.addCell(screen, kAocArea));
        EXPECT_FALSE(model.removeCell(screen, kAocArea));
        EXPECT_FALSE(model.pushUndo(screen));
        EXPECT_FALSE(model.lineAt(screen, {3841, 500}, rect));
        EXPECT_FALSE(model.clipLine(screen, rect, {4000, 500}));
        EXPECT_FALSE(model.onBorder(screen, rect));
    }
    // None of the refused calls added an undo entry, and the screen list keeps exactly screens 1
    // and 2.
    EXPECT_FALSE(model.undo());
    EXPECT_EQ(cells(kAoc), aoc);
    EXPECT_EQ(model.snapshot().screens(), (std::vector<int>{kDell, kAoc}));
}

TEST_F(DPEditModelTest, ClicksAreIgnoredWhereTheBrandSwitchesThemOff)
{
    auto& model = make(test::PartitionKind::Brand); // its flags hold "the editor ignores clicks"
    const Boxes aoc = cells(kAoc);
    // The click is refused as for a screen out of range, with the cells and mode untouched.
    EXPECT_EQ(model.click(kAoc, {4000, 500}), -1);
    EXPECT_EQ(cells(kAoc), aoc);
    EXPECT_EQ(model.mode(), VMK::DPEditModel::kIdle);
}

TEST_F(DPEditModelTest, TheWindowThreadAndTheDispatcherThreadUseTheModelAtOnce)
{
    auto& model = make();
    constexpr int kRounds = 300;
    // The window thread edits the AOC while the dispatcher's save and hide steps run.
    std::thread window([&] {
        for (int round = 0; round < kRounds; ++round) {
            // The y moves through 300 to 699, so the cuts fall in different places across the
            // rounds.
            model.click(kAoc, {4000, 300 + round % 400});
            model.hover(kAoc, {3841, 500});
            model.drag(kAoc, {4100, 500});
            model.undo();
        }
    });
    for (int round = 0; round < kRounds; ++round) {
        // The DELL's one cell is set anew each round; the snapshot taken right after must still
        // see exactly one cell there.
        model.setCells(kDell, {kDellArea});
        const VMK::DPEditSnapshot snapshot = model.snapshot();
        EXPECT_EQ(snapshot.cells(kDell).size(), 1u);
        model.revertAll();
        // The history is emptied while the other thread is still undoing.
        model.clearUndo();
    }
    window.join();
    // Whatever the interleaving, the AOC's cells still tile its work area.
    long long area = 0;
    for (const Box& cell : cells(kAoc))
        area += static_cast<long long>(cell[2] - cell[0] + 1) * (cell[3] - cell[1] + 1);
    EXPECT_EQ(area, 1921LL * 1081LL);
}

} // namespace
