// The pivot plug-in's polls on simulated monitors that report their orientation in VCP 0xAA:
// the brand poll turns the desktop at the first sight of a new brand code, the base poll only
// when two reads agree; values stay with their display; a refused rotation is not asked for
// at every poll; a read that fails is no value.
#include "PivotFixture.h"

#include "support/WaitUntil.h"

#include <IDdc.h>
#include <IDisplay.h>

#include <sim/Displays.h>
#include <sim/ddcci/DdcCiMonitors.h>

namespace test {
namespace {

TEST_F(PivotTest, BrandMonitorTurnedAnnouncesTheAngleWaitsAndTurnsTheDesktop)
{
    startProduct(PivotKind::Brand);
    poll(); // 241: upright, as Windows shows it
    EXPECT_TRUE(events.rotations().empty());
    EXPECT_EQ(windowsAngle("brand"), 0);

    turn("brand", 243);
    const size_t changesBefore = machine().component<sim::Displays>().changes().size();
    poll();
    const std::vector<PivotEvents::Rotation> rotations = events.rotations();
    ASSERT_EQ(rotations.size(), 1u);
    EXPECT_EQ(rotations[0].angle, 90);
    EXPECT_EQ(windowsAngle("brand"), 90);
    EXPECT_EQ(desktopSize("brand"), std::make_pair(1080, 1920));
    const std::vector<sim::DisplayChange> changes = machine().component<sim::Displays>().changes();
    ASSERT_GT(changes.size(), changesBefore);
    EXPECT_GE(changes[changesBefore].timeMs - rotations[0].timeMs, 200u);

    // The same code at the next poll is nothing new.
    const size_t changesAfter = machine().component<sim::Displays>().changes().size();
    poll();
    EXPECT_EQ(events.rotations().size(), 1u);
    EXPECT_EQ(machine().component<sim::Displays>().changes().size(), changesAfter);
}

TEST_F(PivotTest, BrandCodeAfterNoOrientationAnnouncesAutoPivotOnce)
{
    turn("brand", 255);
    startProduct(PivotKind::Brand);
    poll();
    events.clear();

    turn("brand", 241);
    poll();
    EXPECT_EQ(events.autoPivotChanges(), 1);
    poll();
    EXPECT_EQ(events.autoPivotChanges(), 1);
}

TEST_F(PivotTest, BrandModelWithoutAutoPivotAnnouncesOnlyWhatChanges)
{
    // The other display has pivot disabled (it has no setting): that must not make this
    // display's unchanged value new at every poll. The monitor's 1 reaches the poll as it is.
    turn("brand", 1);
    startProduct(PivotKind::Brand, withBaseDdc());
    ASSERT_FALSE(pivot().isPivotEnabled(kPlain));
    poll();
    poll();
    poll();
    EXPECT_EQ(events.autoPivotChanges(), 1);
    EXPECT_TRUE(events.rotations().empty());
}

TEST_F(PivotTest, BaseFirstValueIsNoChangeAndATurnIsReadTwiceBeforeTheDesktopTurns)
{
    // The monitor's MCCS answers reach the poll as they are.
    startProduct(PivotKind::Base, withBaseDdc());
    ASSERT_TRUE(pivot().setPivotEnabled(kPlain, true));
    poll();
    EXPECT_TRUE(events.rotations().empty());

    turn("plain", 2);
    clearBusLog("plain");
    poll();
    EXPECT_EQ(events.rotations().size(), 1u);
    EXPECT_EQ(orientationReads("plain"), 2);
    EXPECT_EQ(windowsAngle("plain"), 90);
}

TEST_F(PivotTest, BaseDoesNotAskAgainForARotationWindowsRefused)
{
    VMK::ProductBuilders builders = VMK::productBuilders();
    builders.baseDisplays = VMK::pluginBuilderOf<RefusingDisplays>();
    RefusingDisplays::rotationRequests = 0;
    turn("plain", 2);
    startProduct(PivotKind::Base, withBaseDdc(builders));
    ASSERT_TRUE(pivot().setPivotEnabled(kPlain, true));

    poll();
    EXPECT_EQ(RefusingDisplays::rotationRequests.load(), 1);
    poll();
    poll();
    EXPECT_EQ(RefusingDisplays::rotationRequests.load(), 1);

    // A new report is a new request.
    turn("plain", 3);
    poll();
    EXPECT_EQ(RefusingDisplays::rotationRequests.load(), 2);
    EXPECT_FALSE(pivot().rotate(kPlain, 90));
}

TEST_F(PivotTest, RotateAnswersWhetherWindowsTurnedAndTakesOtherAnglesAsUpright)
{
    startProduct(PivotKind::Brand);
    EXPECT_TRUE(pivot().rotate(kPlain, 270));
    EXPECT_EQ(windowsAngle("plain"), 270);
    EXPECT_TRUE(pivot().rotate(kPlain, 45));
    EXPECT_EQ(windowsAngle("plain"), 0);
    EXPECT_TRUE(pivot().rotate(kPlain, 0)); // nothing to do is no failure
}

TEST_F(PivotTest, AFailedReadIsNoValue)
{
    startProduct(PivotKind::Base);
    ASSERT_TRUE(pivot().setPivotEnabled(kPlain, true));
    poll();
    machine().component<sim::DdcCiMonitors>().bus("plain").detach(0x37);
    poll();
    poll();
    EXPECT_TRUE(events.rotations().empty());
    EXPECT_EQ(windowsAngle("plain"), 0);
}

TEST_F(PivotTest, ValuesStayWithTheirDisplayWhenTheListChanges)
{
    // Both report MCCS orientations; the first one then leaves the desk.
    turn("brand", 3);
    startProduct(PivotKind::Base);
    ASSERT_TRUE(pivot().setPivotEnabled(kBrand, true));
    ASSERT_TRUE(pivot().setPivotEnabled(kPlain, true));
    poll();
    events.clear();

    machine().component<sim::Displays>().unplug(L"brand");
    reEnumerate();
    std::list<VMK::DisplayInfo> active;
    ASSERT_TRUE(activeDisplays(active));
    ASSERT_EQ(active.size(), 1u);
    poll();
    EXPECT_TRUE(events.rotations().empty());
}

} // namespace
} // namespace test

namespace test {
namespace {

// Each of the brand's codes turns the desktop to its own angle (a swap of 180 and 270 turns the
// picture the wrong way round).
TEST_F(PivotTest, EachBrandCodeTurnsTheDesktopToItsAngle)
{
    startProduct(PivotKind::Brand);
    poll();
    const std::pair<int, int> cases[] = {{243, 90}, {242, 180}, {240, 270}, {241, 0}};
    for (const auto& [code, angle] : cases) {
        turn("brand", code);
        events.clear();
        poll();
        EXPECT_EQ(windowsAngle("brand"), angle) << code;
        const std::vector<PivotEvents::Rotation> rotations = events.rotations();
        ASSERT_EQ(rotations.size(), 1u) << code;
        EXPECT_EQ(rotations[0].angle, angle) << code;
    }
}

// Slowed, so that a loaded host stretches the intervals by little.
class PivotTimerTest : public PivotTest {
protected:
    // Stepped: the poll's period is then the timer's own, however late a loaded host runs it.
    PivotTimerTest() { clock().setStepped(true); }
};

TEST_F(PivotTimerTest, TheMonitorIsAskedForItsOrientationEvery2500Ms)
{
    startProductWithTimers(PivotKind::Brand);
    clearBusLog("brand");
    ASSERT_TRUE(waitUntil([&] { return orientationReadTimes("brand").size() >= 4; }));
    const std::vector<uint64_t> reads = orientationReadTimes("brand");
    uint64_t shortest = UINT64_MAX;
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_GE(reads[i] - reads[i - 1], 2400u);
        shortest = std::min(shortest, reads[i] - reads[i - 1]);
    }
    // A late tick stretches one interval, not all three.
    EXPECT_LT(shortest, 3000u);
}

} // namespace
} // namespace test
