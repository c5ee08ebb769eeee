// The layout editor with the partition's base class (feature flags 0x1F), every monitor in edit
// mode: clicks make, turn and delete lines, the instructions and "too small" tips, undo across
// monitors, the toolbar following the mouse, the Esc confirmation, pinches and touch.
#include "EditorFixture.h"

#include "support/WaitUntil.h"

#include <DPTipWindow.h>
#include <PartitionMessage.h>
#include <PartitionMessageQueue.h>

#include <sim/MessageBoxes.h>
#include <sim/WindowSurfaces.h>

#include <gtest/gtest.h>

namespace {

using test::waitUntil;

constexpr uint32_t kGrey = 0xFF808080;
constexpr uint32_t kWhite = 0xFFFFFFFF;

class EditorOnDefaultMachineTest : public test::EditorTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startProduct(test::EditorPartition::Base));
        ASSERT_EQ(partition().getFeatureFlags(0), 0x1Fu);
    }
    // Every monitor edited, the cursor on the DELL, each monitor's cells one whole cell.
    void editEveryMonitor()
    {
        editAsStored();
        ASSERT_TRUE(model().setCells(1, {kDell}));
        ASSERT_TRUE(model().setCells(2, {kAoc}));
    }
    void editAsStored()
    {
        mouse().moveTo(1000, 1000);
        ASSERT_TRUE(editOn({1, 2}, 0)) << editState();
    }
    static constexpr RECT kDell{0, 0, 3839, 2111};
    static constexpr RECT kAoc{3840, 0, 5759, 1079};
};

std::string text(const std::vector<RECT>& cells)
{
    std::string shown;
    for (const RECT& cell : cells)
        shown += "{" + std::to_string(cell.left) + ", " + std::to_string(cell.top) + ", " + std::to_string(cell.right) +
                 ", " + std::to_string(cell.bottom) + "} ";
    return shown;
}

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

    click({1000, 1000});
    ASSERT_TRUE(waitUntil([&] { return cells(1).size() == 2; }));
    EXPECT_TRUE(sameCells(cells(1), {{0, 0, 3839, 1000}, {0, 1001, 3839, 2111}})) << text(cells(1));
    auto& surfaces = machine().component<sim::WindowSurfaces>();
    // The outlines are 3 pixels wide and grey, the cells white inside.
    EXPECT_TRUE(waitUntil([&] {
        const auto surface = surfaces.surface(handleOf(dell));
        return surface && surface->pixel(500, 1000) == kGrey && surface->pixel(500, 1001) == kGrey &&
               surface->pixel(500, 500) == kWhite && surface->pixel(500, 1500) == kWhite;
    }));

    click({1000, 1000}); // the same place: turned vertical
    ASSERT_TRUE(waitUntil([&] { return sameCells(cells(1), {{0, 0, 1919, 2111}, {1920, 0, 3839, 2111}}); }))
        << text(cells(1));
    click({1000, 1000}); // a third time: deleted
    EXPECT_TRUE(waitUntil([&] { return sameCells(cells(1), {kDell}); }));
}

TEST_F(EditorOnDefaultMachineTest, TheInstructionsShowAtTheStartAndHideAfterTenSecondsOfMachineTime)
{
    const uint64_t before = clock().nowMs();
    editEveryMonitor();
    VMK::DPTipWindow& tip = VMK::DPTipWindow::process();
    ASSERT_TRUE(waitUntil([&] { return visible(tip.window()); }));
    EXPECT_EQ(tip.lines(), (std::vector<std::wstring>{L"First left click creates a horizontal boundary line",
                                                      L"Second left rotates to vertical boundary line",
                                                      L"Third left click deletes the boundary line."}));
    ASSERT_TRUE(waitUntil([&] { return !visible(tip.window()); }, 30000));
    EXPECT_GE(clock().nowMs() - before, 10000u);
}

TEST_F(EditorOnDefaultMachineTest, ACellCutIntoCellsNarrowerThanTwoHundredPixelsShowsTheTooSmallTip)
{
    editEveryMonitor();
    ASSERT_TRUE(model().setCells(2, {{3840, 0, 4199, 1079}, {4200, 0, 5759, 1079}}));
    click({4000, 500});
    click({4000, 500}); // turned vertical: two cells of 180 pixels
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
    PostMessageW(overlays().gridWindowOf(2), WM_COMMAND, 100, 0);
    EXPECT_TRUE(waitUntil([&] { return sameCells(cells(1), {kDell}); }));
    EXPECT_TRUE(sameCells(cells(2), {kAoc}));
}

TEST_F(EditorOnDefaultMachineTest, TheToolbarFollowsTheMouseToTheTopRightCornerOfTheOtherMonitorsGrid)
{
    editEveryMonitor();
    VMK::DPEditToolbar& toolbar = *VMK::DPEditToolbar::current();
    ASSERT_TRUE(waitUntil([&] { return toolbar.screen() == 1; }));
    EXPECT_EQ(test::edges(windowRect(toolbar.window())), (test::Edges{3616, 13, 3830, 53}));
    mouse().moveTo(4500, 500);
    ASSERT_TRUE(waitUntil([&] { return toolbar.screen() == 2; }));
    EXPECT_EQ(test::edges(windowRect(toolbar.window())), (test::Edges{5536, 13, 5750, 53}));
    EXPECT_EQ(toolbar.owner(), overlays().gridWindowOf(2));
}

TEST_F(EditorOnDefaultMachineTest, EscAnsweredCancelKeepsEditingAndAnsweredOkRevertsEveryMonitor)
{
    editAsStored();
    const std::vector<RECT> dellCells = cells(1);
    const std::vector<RECT> aocCells = cells(2);
    click({1000, 1000});
    click({4500, 500});
    ASSERT_EQ(cells(1).size(), dellCells.size() + 1);
    ASSERT_EQ(cells(2).size(), aocCells.size() + 1);
    auto& boxes = machine().component<sim::MessageBoxes>();
    const HWND dell = overlays().gridWindowOf(1);

    boxes.answerNext(IDCANCEL);
    PostMessageW(dell, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(inputHandled(dell));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, L"Do you wan to exit without saving?");
    EXPECT_EQ(boxes.shown()[0].caption, L"Customize Desktop Partiton");
    EXPECT_EQ(boxes.shown()[0].type & 0xF, static_cast<uint32_t>(MB_OKCANCEL));
    EXPECT_EQ(boxes.shown()[0].owner, handleOf(dell));
    EXPECT_TRUE(overlays().editing());
    EXPECT_EQ(cells(1).size(), dellCells.size() + 1);

    boxes.answerNext(IDOK);
    PostMessageW(dell, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(waitUntil([&] { return !overlays().editing() && !visible(dell); }));
    EXPECT_TRUE(sameCells(cells(1), dellCells)) << text(cells(1));
    EXPECT_TRUE(sameCells(cells(2), aocCells)) << text(cells(2));
    EXPECT_FALSE(visible(VMK::DPEditToolbar::current()->window()));
}

} // namespace
