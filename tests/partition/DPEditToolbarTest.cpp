// The editor toolbar's buttons: their default rectangles and hit testing (edges included), the
// commands they post and the ones feature bit 0x40 withholds, the image file for each state and
// DPI, and the tooltips' texts.
#include <DPEditToolbar.h>

#include <gtest/gtest.h>

namespace {

using VMK::DPButtonState;
using VMK::DPEditToolbar;

// With no window given, setup lays out the default toolbar of 214 × 40.
TEST(DPEditToolbarTest, DefaultButtonsAreHitOnTheirEdgesAndNowhereBetween)
{
    DPEditToolbar toolbar;
    toolbar.setup(nullptr);
    EXPECT_EQ(toolbar.width(), 214);
    EXPECT_EQ(toolbar.height(), 40);
    struct Case {
        POINT point;
        int button;
    };
    // Buttons are hit on both of their edges: button 3 from x 5 to 35 and y 9 to 39, and the
    // others in the order 2, 1, 5, 4, with 0 for points in the gaps at 36, 140 and 210, above 9,
    // below 39 and left of 0.
    const Case cases[] = {
        {{5, 9}, 3},    {{35, 39}, 3},  {{36, 20}, 0},   {{74, 20}, 2},  {{104, 39}, 2}, {{109, 9}, 1},
        {{139, 20}, 1}, {{144, 20}, 5}, {{174, 20}, 5},  {{179, 9}, 4},  {{209, 39}, 4}, {{210, 20}, 0},
        {{20, 8}, 0},   {{20, 40}, 0},  {{140, 20}, 0},  {{-1, 20}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toolbar.hitButton(c.point), c.button) << c.point.x << "," << c.point.y;
}

TEST(DPEditToolbarTest, ButtonsPostTheirCommandsAndBit0x40WithholdsRemoveAndEraseAll)
{
    // The command of each of buttons 1 to 5, in order.
    const WPARAM commands[] = {105, 100, 102, 101, 106};
    const WPARAM withBit[] = {0, 100, 102, 101, 0};
    for (int button = 1; button <= 5; ++button) {
        EXPECT_EQ(DPEditToolbar::commandOf(button, 0x1F), commands[button - 1]) << button;
        // 0x1F lacks bit 0x40 and 0x9044 has it; with the bit set, buttons 1 and 5 post nothing
        // while 2 to 4 keep their commands.
        EXPECT_EQ(DPEditToolbar::commandOf(button, 0x9044), withBit[button - 1]) << button;
    }
    EXPECT_EQ(DPEditToolbar::commandOf(0, 0), 0u);
    // Buttons outside 1 to 5 post nothing.
    EXPECT_EQ(DPEditToolbar::commandOf(6, 0), 0u);
}

TEST(DPEditToolbarTest, ImagesFollowTheStateAndTheDpi)
{
    struct Case {
        int button;
        DPButtonState state;
        int dpi;
        const wchar_t* file;
    };
    // A disabled button shows its over image; DPI below 144 takes the plain file, 144 to 191 the
    // _150 file and 192 or more the _200 file; button 7 has no image.
    const Case cases[] = {
        {2, DPButtonState::Off, 96, L"dp_btn_undo_off.png"},
        {2, DPButtonState::Over, 96, L"dp_btn_undo_over.png"},
        {2, DPButtonState::Down, 96, L"dp_btn_undo_down.png"},
        {1, DPButtonState::Disabled, 96, L"dp_btn_remove_over.png"},
        {5, DPButtonState::Disabled, 143, L"dp_btn_eraseall_over.png"},
        {3, DPButtonState::Off, 144, L"dp_btn_save_off_150.png"},
        {4, DPButtonState::Down, 191, L"dp_btn_exit_down_150.png"},
        {3, DPButtonState::Over, 192, L"dp_btn_save_over_200.png"},
        {7, DPButtonState::Off, 96, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DPEditToolbar::buttonImage(c.button, c.state, c.dpi), c.file) << c.button << " " << c.dpi;
    // The background follows the same DPI bounds.
    EXPECT_EQ(DPEditToolbar::backgroundImage(96), L"dp_background.png");
    EXPECT_EQ(DPEditToolbar::backgroundImage(143), L"dp_background.png");
    EXPECT_EQ(DPEditToolbar::backgroundImage(144), L"dp_background_150.png");
    EXPECT_EQ(DPEditToolbar::backgroundImage(191), L"dp_background_150.png");
    EXPECT_EQ(DPEditToolbar::backgroundImage(192), L"dp_background_200.png");
}

TEST(DPEditToolbarTest, TheFiveTooltips)
{
    // The program's own string table has none of 166 to 168 here: the built-in texts stand.
    EXPECT_EQ(DPEditToolbar::tooltipText(1),
              L"Click to select and highlight the line. Then click the Trash Can to remove.");
    EXPECT_EQ(DPEditToolbar::tooltipText(2), L"Click to Undo the last action");
    EXPECT_EQ(DPEditToolbar::tooltipText(3), L"Click to Save the Customized setting");
    EXPECT_EQ(DPEditToolbar::tooltipText(4), L"Click to Exit edit mode without saving");
    EXPECT_EQ(DPEditToolbar::tooltipText(5), L"Erase all partitions");
    // Numbers outside 1 to 5 give an empty text.
    EXPECT_EQ(DPEditToolbar::tooltipText(6), L"");
}

} // namespace
