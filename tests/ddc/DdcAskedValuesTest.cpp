// Which read of a code the DDC/CI plug-in takes for the monitor's value soon after a write: the
// answer of a slow or fading panel that still reports its old value is held back for 5 s after
// the write reached the monitor; a read asked before the write, one that agrees, and one after a
// read that agreed (the monitor's own menu) are taken at once.
#include <DdcAskedValues.h>

#include <gtest/gtest.h>

namespace {

using VMK::DdcAskedValues;

// The monitor and code the rule is tried on.
constexpr int kAskedDisplay = 0x10001;
constexpr int kAskedCode = 0x10; // brightness

TEST(DdcAskedValues, AReadThatContradictsAWriteTheMonitorTookIsHeldBackForFiveSecondsAfterIt)
{
    struct Case {
        const char* what;
        bool sent;        // the monitor took the write of 30, numbered 10, at 1000 ms
        int readSequence; // the read's number
        int readValue;
        ULONGLONG readAtMs;
        bool heldBack;
    };
    const Case cases[] = {
        {"the old value just after the write", true, 11, 75, 1100, true},
        {"the old value a moment before the bound", true, 11, 75, 5999, true},
        {"the old value once the bound has passed", true, 11, 75, 6000, false},
        {"the value asked for", true, 11, 30, 1100, false},
        {"a read asked for before the write", true, 9, 75, 1100, false},
        {"a write still on its way", false, 11, 75, 1100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DdcAskedValues asked;
        asked.asked(kAskedDisplay, kAskedCode, 30, 10);
        if (c.sent)
            asked.sent(kAskedDisplay, kAskedCode, 30, 1000);
        ULONGLONG believedFrom = 0;
        EXPECT_EQ(asked.contradictsFreshWrite(kAskedDisplay, kAskedCode, c.readValue, c.readSequence, c.readAtMs, believedFrom),
                  c.heldBack);
        if (c.heldBack)
            EXPECT_EQ(believedFrom, 6000u);
    }
}

TEST(DdcAskedValues, OnceAReadAgreedAnotherValueIsTheMonitorsOwnAndAWriteSentAgainStartsTheBoundAgain)
{
    DdcAskedValues asked;
    ULONGLONG believedFrom = 0;
    asked.asked(kAskedDisplay, kAskedCode, 30, 10);
    asked.sent(kAskedDisplay, kAskedCode, 30, 1000);
    // The other display and code are not concerned.
    EXPECT_FALSE(asked.contradictsFreshWrite(kAskedDisplay + 1, kAskedCode, 75, 11, 1100, believedFrom));
    EXPECT_FALSE(asked.contradictsFreshWrite(kAskedDisplay, 0x12, 75, 11, 1100, believedFrom));
    // An older value that reaches the monitor after 30 was asked tells nothing of 30.
    asked.sent(kAskedDisplay, kAskedCode, 50, 1200);
    EXPECT_TRUE(asked.contradictsFreshWrite(kAskedDisplay, kAskedCode, 75, 11, 5999, believedFrom));
    // Sent once more at 3000 ms: held back until 8000 ms.
    asked.asked(kAskedDisplay, kAskedCode, 30, 12, true);
    asked.sent(kAskedDisplay, kAskedCode, 30, 3000);
    EXPECT_TRUE(asked.contradictsFreshWrite(kAskedDisplay, kAskedCode, 75, 13, 7999, believedFrom));
    EXPECT_EQ(believedFrom, 8000u);
    // A read returned it: a different value read later was set at the monitor's menu.
    asked.read(kAskedDisplay, kAskedCode, 30, 13);
    EXPECT_FALSE(asked.contradictsFreshWrite(kAskedDisplay, kAskedCode, 20, 14, 3100, believedFrom));
}

} // namespace
