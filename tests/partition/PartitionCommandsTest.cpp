// The partition's menu commands: the items that carry a monitor, the layout each code selects,
// and what each command does and answers through the program's product.
#include "PartitionFixture.h"

#include <PartitionCommands.h>
#include <PartitionMessage.h>

#include <gtest/gtest.h>

namespace {

class PartitionCommandsTest : public test::PartitionTest {
protected:
    PartitionCommandsTest() : PartitionTest(kFast) {}

    // The command as the partition's window takes it; whether it was handled.
    bool command(UINT item)
    {
        // The handler fills the result slot, but it is not checked; only the handled flag matters
        // here.
        LRESULT result = -1;
        return VMK::handlePartitionCommand(&product(), WM_COMMAND, item, 0, &result);
    }
    std::wstring stored(const wchar_t* name)
    {
        std::wstring value;
        // Reports "(none)" when the value is not stored, so a missing value is not mistaken for an
        // empty one.
        return userString(name, value) ? value : L"(none)";
    }
};

TEST(PartitionCommandDecodingTest, LayoutItemsCarryTheMonitorInStepsOfThirty)
{
    // An item is 13313 plus 30 per monitor plus the code's offset. For example, 13513 is 200 past
    // the base, which gives monitor 6, code 13333 and layout 23. 13514 and 13312 come back with
    // monitor 0 and the item itself as the code, and codes without a layout give -1.
    struct Case {
        UINT item;
        int monitor;
        int code;
        int layout;
    } cases[] = {
        {13313, 0, 13313, 0},  {13343, 1, 13313, 0},  {13344, 1, 13314, 1},   {13513, 6, 13333, 23},
        {13335, 0, 13335, 29}, {13336, 0, 13336, 30}, {13337, 0, 13337, 31},  {13365, 1, 13335, 29},
        {13612, 0, 13612, -1}, {13616, 0, 13616, -1}, {13312, 0, 13312, -1},  {13514, 0, 13514, -1},
    };
    for (const Case& c : cases) {
        const VMK::LayoutCommand command = VMK::decodeCommand(c.item);
        EXPECT_EQ(command.monitor, c.monitor) << c.item;
        EXPECT_EQ(command.code, c.code) << c.item;
        EXPECT_EQ(VMK::layoutOfCode(command.code), c.layout) << c.item;
    }
}

TEST_F(PartitionCommandsTest, LayoutCommandsSetTheMonitorsLayoutAndOthersAnswerWhetherTheyWereTaken)
{
    start(test::twoScreens());
    // 13344 is monitor 1 with code 13314, which selects layout 1.
    EXPECT_TRUE(command(13344));
    EXPECT_EQ(partition().getLayout(1), 1);
    EXPECT_TRUE(command(13374)); // monitor 2, code 13314
    EXPECT_EQ(partition().getLayout(2), 1);
    // Of these items only 13617 counts as handled; the rest return false.
    struct Case {
        UINT item;
        bool handled;
    } cases[] = {{13616, false}, {13618, false}, {13619, false}, {13312, false}, {13913, false}, {13617, true}};
    for (const Case& c : cases)
        EXPECT_EQ(command(c.item), c.handled) << c.item;
    LRESULT result = 0;
    // The item is decoded only for WM_COMMAND, so the same item under WM_NULL is not handled.
    EXPECT_FALSE(VMK::handlePartitionCommand(&product(), WM_NULL, 13344, 0, &result));
}

TEST_F(PartitionCommandsTest, TheTitleBarMenuSwitchTurnedOffAlsoTurnsSnappingOff)
{
    start(test::twoScreens());
    // Messages queued during start-up are drained and forgotten so that only those caused by the
    // commands below are counted.
    dispatcher.drain();
    dispatcher.clear();
    EXPECT_TRUE(command(13613));
    EXPECT_EQ(stored(L"en_snap"), L"1");
    // On, it leaves snapping as it is; off, it turns snapping off too.
    EXPECT_FALSE(command(13615));
    // 13615 answers false yet still flips en_dp_menu each time it runs.
    EXPECT_EQ(stored(L"en_dp_menu"), L"1");
    EXPECT_EQ(stored(L"en_snap"), L"1");
    EXPECT_FALSE(command(13615));
    EXPECT_EQ(stored(L"en_dp_menu"), L"0");
    EXPECT_EQ(stored(L"en_snap"), L"0");
    EXPECT_TRUE(command(13613));
    EXPECT_EQ(stored(L"en_snap"), L"1");
    dispatcher.drain();
    const auto handled = dispatcher.handled();
    // Exactly two title-bar menu messages are sent, one per 13615, carrying the switch's new
    // state: 1 and then 0. The 13613 commands send none.
    ASSERT_EQ(handled.size(), 2u);
    EXPECT_EQ(handled[0].message, VMK::kTitleBarMenuMessage);
    EXPECT_EQ(handled[0].value, 1);
    EXPECT_EQ(handled[1].message, VMK::kTitleBarMenuMessage);
    EXPECT_EQ(handled[1].value, 0);
}

} // namespace
