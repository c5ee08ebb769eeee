// The one keeper of the writes a monitor cannot take now: the newest value of each code in the
// order the codes came, kept under the monitor's identity whatever held it.
#include <DdcWriteKeeper.h>

#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using VMK::DdcHold;
using VMK::DdcKeptWrite;
using VMK::DdcWriteKeeper;

constexpr int kLeft = 0x10001;
constexpr int kRight = 0x10002;

DdcKeptWrite write(int value, std::optional<int> before = std::nullopt)
{
    DdcKeptWrite kept;
    kept.value = value;
    if (before) {
        VMK::VCPInfo entry;
        entry.current = *before;
        kept.before = entry;
    }
    return kept;
}

// (code, value, the value before, copy) of what a release gives.
std::vector<std::tuple<int, int, int, bool>> released(DdcWriteKeeper& keeper, int display)
{
    std::vector<std::tuple<int, int, int, bool>> writes;
    for (const auto& [code, kept] : keeper.release(display))
        writes.emplace_back(code, kept.value, kept.before ? kept.before->current : -1, kept.copy);
    return writes;
}

TEST(DdcWriteKeeper, EveryReasonKeepsTheNewestValueOfEachCodeInTheOrderTheCodesCame)
{
    for (const DdcHold reason : {DdcHold::Enumerating, DdcHold::Busy}) {
        SCOPED_TRACE(static_cast<int>(reason));
        DdcWriteKeeper keeper;
        EXPECT_FALSE(keeper.keep(kLeft, 0x10, write(30)));
        keeper.hold(L"DELL-1", kLeft, reason, 5000);
        EXPECT_EQ(keeper.reasonOf(kLeft), reason);
        EXPECT_EQ(keeper.heldSince(kLeft), 5000u);
        EXPECT_TRUE(keeper.keep(kLeft, 0x10, write(30, 75)));
        EXPECT_TRUE(keeper.keep(kLeft, 0x12, write(50, 40)));
        // The newer brightness keeps its place and what the monitor had before the first.
        EXPECT_TRUE(keeper.keep(kLeft, 0x10, write(35, 30)));
        EXPECT_FALSE(keeper.keep(kRight, 0x10, write(30)));
        EXPECT_EQ(released(keeper, kLeft),
                  (std::vector<std::tuple<int, int, int, bool>>{{0x10, 35, 75, false}, {0x12, 50, 40, false}}));
        EXPECT_EQ(keeper.reasonOf(kLeft), std::nullopt);
        EXPECT_EQ(keeper.heldSince(kLeft), 0u);
        EXPECT_TRUE(keeper.release(kLeft).empty());
    }
}

TEST(DdcWriteKeeper, ALookKeepsOnlyCopiesOfWhatTheRampTookAndDropsThemWhenItFindsNothing)
{
    DdcWriteKeeper keeper;
    EXPECT_FALSE(keeper.keepCopy(kLeft, 0x10, 40)) << "no look under way";
    keeper.hold(L"DELL-1", kLeft, DdcHold::LookedAt, 0);
    EXPECT_FALSE(keeper.keep(kLeft, 0x10, write(40))) << "a write the ramp did not take";
    EXPECT_TRUE(keeper.keepCopy(kLeft, 0x10, 40));
    keeper.endLook(kLeft);
    EXPECT_EQ(keeper.reasonOf(kLeft), std::nullopt);
    EXPECT_TRUE(keeper.release(kLeft).empty());

    // A look that finds DDC/CI has the display enumerated: the copies wait for that, the newest
    // of each code, and a write meant for the monitor joins them.
    keeper.hold(L"DELL-1", kLeft, DdcHold::LookedAt, 0);
    EXPECT_TRUE(keeper.keepCopy(kLeft, 0x10, 40));
    EXPECT_TRUE(keeper.keepCopy(kLeft, 0x10, 60));
    keeper.hold(L"DELL-1", kLeft, DdcHold::Enumerating, 100);
    keeper.endLook(kLeft);
    EXPECT_TRUE(keeper.keepCopy(kLeft, 0x12, 20));
    EXPECT_TRUE(keeper.keep(kLeft, 0x14, write(5)));
    EXPECT_EQ(released(keeper, kLeft), (std::vector<std::tuple<int, int, int, bool>>{
                                           {0x10, 60, -1, true}, {0x12, 20, -1, true}, {0x14, 5, -1, false}}));
}

TEST(DdcWriteKeeper, AMonitorAwayFromTheDesktopGetsItsWritesBackUnderItsIdentityAlone)
{
    DdcWriteKeeper keeper;
    keeper.hold(L"DELL-1", kLeft, DdcHold::Busy, 1000);
    EXPECT_TRUE(keeper.keep(kLeft, 0x10, write(40, 75)));
    keeper.hold(L"AOC-2", kRight, DdcHold::Busy, 1000);
    keeper.departAllBut({});
    // Gone, its display id names it no more.
    EXPECT_EQ(keeper.reasonOf(kLeft), std::nullopt);
    EXPECT_FALSE(keeper.keep(kLeft, 0x10, write(45)));
    EXPECT_TRUE(keeper.release(kLeft).empty());

    // Another monitor shows on that display (a switch between computers): it gets nothing, and
    // the AOC, which had nothing kept, is forgotten.
    keeper.hold(L"OTHER-3", kLeft, DdcHold::Enumerating, 3000);
    EXPECT_TRUE(keeper.release(kLeft).empty());
    keeper.hold(L"AOC-2", kRight, DdcHold::Enumerating, 3000);
    EXPECT_TRUE(keeper.release(kRight).empty());

    // Back, under another display id: its writes are there, its hold counting from its return.
    keeper.hold(L"DELL-1", kRight, DdcHold::Enumerating, 7500);
    EXPECT_EQ(keeper.heldSince(kRight), 7500u);
    EXPECT_EQ(released(keeper, kRight), (std::vector<std::tuple<int, int, int, bool>>{{0x10, 40, 75, false}}));
}

TEST(DdcWriteKeeper, AMonitorReplacedOnItsDisplayWhileHeldKeepsItsWritesForItsReturn)
{
    DdcWriteKeeper keeper;
    keeper.hold(L"DELL-1", kLeft, DdcHold::Enumerating, 0);
    EXPECT_TRUE(keeper.keep(kLeft, 0x10, write(40)));
    keeper.hold(L"OTHER-3", kLeft, DdcHold::Enumerating, 100);
    EXPECT_TRUE(keeper.release(kLeft).empty());
    keeper.hold(L"DELL-1", kLeft, DdcHold::Enumerating, 200);
    EXPECT_EQ(released(keeper, kLeft), (std::vector<std::tuple<int, int, int, bool>>{{0x10, 40, -1, false}}));
}

} // namespace
