// When the DDC/CI plug-in may look again at a display found without DDC/CI.
#include <DdcDisplayStates.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using VMK::DdcDisplayStates;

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
    // Found with DDC/CI: no more looks.
    states.foundWithDdcCi(0x10002);
    EXPECT_FALSE(states.takeLook(0x10002, now + 1000000));
}

} // namespace
