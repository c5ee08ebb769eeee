// The one keeper of the writes a monitor cannot take now: the newest value of each code in the
// order of the newest values, kept under the monitor's identity whatever held it, and given up for
// a monitor that is gone.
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

const VMK::DdcMonitorIdentity kDellMonitor{L"DELL-1"};
const VMK::DdcMonitorIdentity kAocMonitor{L"AOC-2"};
const VMK::DdcMonitorIdentity kOther{L"OTHER-3"};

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

TEST(DdcWriteKeeper, EveryReasonKeepsTheNewestValueOfEachCodeInTheOrderOfTheNewestValues)
{
    for (const DdcHold reason : {DdcHold::Enumerating, DdcHold::Busy}) {
        SCOPED_TRACE(static_cast<int>(reason));
        DdcWriteKeeper keeper;
        EXPECT_FALSE(keeper.keep(kLeft, 0x10, write(30)));
        keeper.hold(kDellMonitor, kLeft, reason, 5000);
        EXPECT_EQ(keeper.reasonOf(kLeft), reason);
        EXPECT_EQ(keeper.heldSince(kLeft), 5000u);
        EXPECT_TRUE(keeper.keep(kLeft, 0x60, write(0x11, 0x0F)));
        EXPECT_TRUE(keeper.keep(kLeft, 0x10, write(30, 75)));
        EXPECT_TRUE(keeper.keep(kLeft, 0x12, write(50, 40)));
        EXPECT_TRUE(keeper.keep(kLeft, 0x60, write(0x0F, 0x11)));
        // The newer brightness goes behind the input and the contrast asked since, with what the
        // monitor had before the first.
        EXPECT_TRUE(keeper.keep(kLeft, 0x10, write(35, 30)));
        EXPECT_FALSE(keeper.keep(kRight, 0x10, write(30)));
        EXPECT_EQ(released(keeper, kLeft), (std::vector<std::tuple<int, int, int, bool>>{
                                               {0x12, 50, 40, false}, {0x60, 0x0F, 0x0F, false}, {0x10, 35, 75, false}}));
        EXPECT_EQ(keeper.reasonOf(kLeft), std::nullopt);
        EXPECT_EQ(keeper.heldSince(kLeft), 0u);
        EXPECT_TRUE(keeper.release(kLeft).empty());
    }
}

TEST(DdcWriteKeeper, ALookKeepsOnlyCopiesOfWhatTheRampTookAndDropsThemWhenItFindsNothing)
{
    DdcWriteKeeper keeper;
    EXPECT_FALSE(keeper.keepCopy(kLeft, 0x10, 40)) << "no look under way";
    keeper.hold(kDellMonitor, kLeft, DdcHold::LookedAt, 0);
    EXPECT_FALSE(keeper.keep(kLeft, 0x10, write(40))) << "a write the ramp did not take";
    EXPECT_TRUE(keeper.keepCopy(kLeft, 0x10, 40));
    keeper.endLook(kLeft);
    EXPECT_EQ(keeper.reasonOf(kLeft), std::nullopt);
    EXPECT_TRUE(keeper.release(kLeft).empty());

    // A look that finds DDC/CI has the display enumerated: the copies wait for that, the newest
    // of each code, and a write meant for the monitor joins them.
    keeper.hold(kDellMonitor, kLeft, DdcHold::LookedAt, 0);
    EXPECT_TRUE(keeper.keepCopy(kLeft, 0x10, 40));
    EXPECT_TRUE(keeper.keepCopy(kLeft, 0x10, 60));
    keeper.hold(kDellMonitor, kLeft, DdcHold::Enumerating, 100);
    keeper.endLook(kLeft);
    EXPECT_TRUE(keeper.keepCopy(kLeft, 0x12, 20));
    EXPECT_TRUE(keeper.keep(kLeft, 0x14, write(5)));
    EXPECT_EQ(released(keeper, kLeft), (std::vector<std::tuple<int, int, int, bool>>{
                                           {0x10, 60, -1, true}, {0x12, 20, -1, true}, {0x14, 5, -1, false}}));
}

TEST(DdcWriteKeeper, AMonitorAwayFromTheDesktopGetsItsWritesBackUnderItsIdentityAlone)
{
    DdcWriteKeeper keeper;
    keeper.hold(kDellMonitor, kLeft, DdcHold::Busy, 1000);
    EXPECT_TRUE(keeper.keep(kLeft, 0x10, write(40, 75)));
    keeper.hold(kAocMonitor, kRight, DdcHold::Busy, 1000);
    EXPECT_TRUE(keeper.departAllBut({}, 2000));
    // Gone, its display id names it no more.
    EXPECT_EQ(keeper.reasonOf(kLeft), std::nullopt);
    EXPECT_FALSE(keeper.keep(kLeft, 0x10, write(45)));
    EXPECT_TRUE(keeper.release(kLeft).empty());

    // Another monitor shows on that display (a switch between computers): it gets nothing, and
    // the AOC, which had nothing kept, is forgotten.
    keeper.hold(kOther, kLeft, DdcHold::Enumerating, 3000);
    EXPECT_TRUE(keeper.release(kLeft).empty());
    keeper.hold(kAocMonitor, kRight, DdcHold::Enumerating, 3000);
    EXPECT_TRUE(keeper.release(kRight).empty());

    // Back, under another display id: its writes are there, its hold counting from its return.
    keeper.hold(kDellMonitor, kRight, DdcHold::Enumerating, 7500);
    EXPECT_EQ(keeper.heldSince(kRight), 7500u);
    ULONGLONG next = 0;
    EXPECT_TRUE(keeper.takeGone(7500, 30000, next).empty());
    EXPECT_EQ(released(keeper, kRight), (std::vector<std::tuple<int, int, int, bool>>{{0x10, 40, 75, false}}));
}

TEST(DdcWriteKeeper, AMonitorReplacedOnItsDisplayWhileHeldKeepsItsWritesForItsReturn)
{
    DdcWriteKeeper keeper;
    keeper.hold(kDellMonitor, kLeft, DdcHold::Enumerating, 0);
    EXPECT_TRUE(keeper.keep(kLeft, 0x10, write(40)));
    keeper.hold(kOther, kLeft, DdcHold::Enumerating, 100);
    EXPECT_TRUE(keeper.release(kLeft).empty());
    keeper.hold(kDellMonitor, kLeft, DdcHold::Enumerating, 200);
    EXPECT_EQ(released(keeper, kLeft), (std::vector<std::tuple<int, int, int, bool>>{{0x10, 40, -1, false}}));
}

// (display, code, value) of the writes given up.
std::vector<std::tuple<int, int, int>> given(const std::vector<DdcWriteKeeper::Gone>& gone)
{
    std::vector<std::tuple<int, int, int>> writes;
    for (const DdcWriteKeeper::Gone& monitor : gone)
        for (const auto& [code, kept] : monitor.writes)
            writes.emplace_back(monitor.display, code, kept.value);
    return writes;
}

TEST(DdcWriteKeeper, AMonitorWithoutAnIdentityOfItsOwnKeepsNothingOnceItLeavesItsDisplay)
{
    // Identities made of the display id, as a monitor without an EDID has.
    const VMK::DdcMonitorIdentity first{L"Plug & Play Display (10001)", false};
    const VMK::DdcMonitorIdentity second{L"Plug & Play Display (10002)", false};
    DdcWriteKeeper keeper;
    ULONGLONG next = 0;
    EXPECT_FALSE(keeper.hold(first, kLeft, DdcHold::Busy, 1000));
    EXPECT_TRUE(keeper.keep(kLeft, 0x10, write(40, 75)));
    keeper.hold(second, kRight, DdcHold::Busy, 1000);
    EXPECT_TRUE(keeper.departAllBut({}, 2000));
    // The other monitor, back first, takes the first one's display and so its identity.
    keeper.hold(first, kLeft, DdcHold::Enumerating, 3000);
    EXPECT_TRUE(keeper.release(kLeft).empty());
    EXPECT_EQ(given(keeper.takeGone(3000, 30000, next)), (std::vector<std::tuple<int, int, int>>{{kLeft, 0x10, 40}}));
    EXPECT_EQ(next, 0u);
    EXPECT_TRUE(keeper.takeGone(3000, 30000, next).empty());

    // Replaced on its display by a monitor with an EDID, without leaving the desktop first.
    keeper.hold(first, kLeft, DdcHold::Busy, 4000);
    EXPECT_TRUE(keeper.keep(kLeft, 0x10, write(45)));
    EXPECT_TRUE(keeper.hold(kDellMonitor, kLeft, DdcHold::Enumerating, 5000));
    EXPECT_TRUE(keeper.release(kLeft).empty());
    EXPECT_EQ(given(keeper.takeGone(5000, 30000, next)), (std::vector<std::tuple<int, int, int>>{{kLeft, 0x10, 45}}));
}

TEST(DdcWriteKeeper, AMonitorAwayPastTheBoundKeepsNothing)
{
    DdcWriteKeeper keeper;
    keeper.hold(kDellMonitor, kLeft, DdcHold::Busy, 1000);
    EXPECT_TRUE(keeper.keep(kLeft, 0x10, write(40, 75)));
    keeper.hold(kAocMonitor, kRight, DdcHold::Busy, 1000);
    EXPECT_TRUE(keeper.keep(kRight, 0x12, write(20)));
    EXPECT_TRUE(keeper.departAllBut({kRight}, 2000));
    EXPECT_TRUE(keeper.departAllBut({}, 12000));
    ULONGLONG next = 0;
    EXPECT_TRUE(keeper.takeGone(31999, 30000, next).empty());
    EXPECT_EQ(next, 32000u);
    EXPECT_EQ(given(keeper.takeGone(32000, 30000, next)), (std::vector<std::tuple<int, int, int>>{{kLeft, 0x10, 40}}));
    EXPECT_EQ(next, 42000u);
    // Back after it was given up: nothing waits for it. The AOC, back within the bound, has its own.
    keeper.hold(kDellMonitor, kLeft, DdcHold::Enumerating, 33000);
    EXPECT_TRUE(keeper.release(kLeft).empty());
    keeper.hold(kAocMonitor, kRight, DdcHold::Enumerating, 33000);
    EXPECT_TRUE(keeper.takeGone(50000, 30000, next).empty());
    EXPECT_EQ(next, 0u);
    EXPECT_EQ(released(keeper, kRight), (std::vector<std::tuple<int, int, int, bool>>{{0x12, 20, -1, false}}));
}

} // namespace
