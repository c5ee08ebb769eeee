// What the DDC/CI plug-in keeps of each display between enumerations: the writes that wait for
// a display being enumerated, and when a display without DDC/CI may be looked at again.
#include <DdcDisplayStates.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using VMK::DdcDisplayStates;

TEST(DdcDisplayStates, AWriteWaitsOnlyForADisplayBeingEnumeratedWithTheNewestValueOfEachCode)
{
    DdcDisplayStates states;
    EXPECT_FALSE(states.keepWrite(0x10001, 0x10, 30));
    states.beginEnumeration(0x10001);
    EXPECT_TRUE(states.isEnumerating(0x10001));
    EXPECT_TRUE(states.keepWrite(0x10001, 0x10, 30));
    EXPECT_TRUE(states.keepWrite(0x10001, 0x12, 50));
    EXPECT_TRUE(states.keepWrite(0x10001, 0x10, 35));
    EXPECT_FALSE(states.keepWrite(0x10002, 0x10, 30));
    EXPECT_EQ(states.finishEnumeration(0x10001), (std::vector<std::pair<int, int>>{{0x10, 35}, {0x12, 50}}));
    EXPECT_FALSE(states.isEnumerating(0x10001));
    EXPECT_TRUE(states.finishEnumeration(0x10001).empty());
    // A display that went takes nothing kept for it when it comes back.
    states.beginEnumeration(0x10002);
    states.keepWrite(0x10002, 0x10, 30);
    states.keepOnly({0x10001});
    EXPECT_FALSE(states.isEnumerating(0x10002));
}

TEST(DdcDisplayStates, LooksAtADisplayWithoutDdcCiBackOffToHalfAMinute)
{
    DdcDisplayStates states;
    EXPECT_FALSE(states.takeLook(0x10002, 0)); // never found without DDC/CI
    states.foundWithoutDdcCi(0x10002, 1000);
    // Each look that finds nothing doubles the wait before the next: 2, 4, 8, 16, 30, 30 s.
    ULONGLONG now = 1000;
    for (const ULONGLONG wait : {2000u, 4000u, 8000u, 16000u, 30000u, 30000u}) {
        SCOPED_TRACE(wait);
        EXPECT_FALSE(states.takeLook(0x10002, now + wait - 1));
        EXPECT_TRUE(states.takeLook(0x10002, now + wait));
        EXPECT_FALSE(states.takeLook(0x10002, now + wait)); // the look under way is the only one
        now += wait;
        states.foundWithoutDdcCi(0x10002, now);
    }
    // After the PC resumed, at once, and the back-off starts again.
    EXPECT_EQ(states.lookAtEveryOneSoon(now + 1), (std::vector<int>{0x10002}));
    EXPECT_TRUE(states.takeLook(0x10002, now + 1));
    states.foundWithoutDdcCi(0x10002, now + 1);
    EXPECT_FALSE(states.takeLook(0x10002, now + 4000));
    EXPECT_TRUE(states.takeLook(0x10002, now + 4001));
    // Found with DDC/CI: no more looks; nor while it is enumerated.
    states.foundWithDdcCi(0x10002);
    EXPECT_FALSE(states.takeLook(0x10002, now + 1000000));
    states.foundWithoutDdcCi(0x10003, 0);
    states.beginEnumeration(0x10003);
    EXPECT_FALSE(states.takeLook(0x10003, 1000000));
}

} // namespace
