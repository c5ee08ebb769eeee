// Which read of a code the DDC/CI plug-in takes for the monitor's value soon after a write, and
// which makes it send the write once more: the value from before the series of writes, or one
// the program sent since, means the monitor has not taken the last write (held back for 5 s after
// the person's write reached the monitor, sent once more); any other value was set at the
// monitor's own menu and is taken at once, never overwritten; a value between them, read
// meanwhile, is the monitor on its way there, unless two reads in a row find it.
#include <DdcAskedValues.h>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using VMK::DdcAskedValues;

// The monitor and code the rule is tried on.
constexpr int kAskedDisplay = 0x10001;
constexpr int kAskedCode = 0x10; // brightness

// A drag 70, 50, 30 from 75, numbered from 10; the next number.
int askDragFromSeventyFive(DdcAskedValues& asked)
{
    int sequence = 10;
    std::optional<int> before = 75;
    for (const int value : {70, 50, 30}) {
        asked.asked(kAskedDisplay, kAskedCode, value, sequence++, before);
        before = value;
    }
    return sequence;
}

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
        {"a value set at the monitor's menu", true, 11, 80, 1100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DdcAskedValues asked;
        asked.asked(kAskedDisplay, kAskedCode, 30, 10, 75);
        if (c.sent)
            asked.sent(kAskedDisplay, kAskedCode, 30, 1000);
        ULONGLONG believedFrom = 0;
        EXPECT_EQ(asked.contradictsFreshWrite(kAskedDisplay, kAskedCode, c.readValue, c.readSequence, c.readAtMs, believedFrom),
                  c.heldBack);
        if (c.heldBack)
            EXPECT_EQ(believedFrom, 6000u);
    }
}

TEST(DdcAskedValues, OnceAReadAgreedAnotherValueIsTheMonitorsOwnAndAWriteSentAgainKeepsTheBoundOfThePersonsWrite)
{
    DdcAskedValues asked;
    ULONGLONG believedFrom = 0;
    asked.asked(kAskedDisplay, kAskedCode, 30, 10, 75);
    asked.sent(kAskedDisplay, kAskedCode, 30, 1000);
    // The other display and code are not concerned.
    EXPECT_FALSE(asked.contradictsFreshWrite(kAskedDisplay + 1, kAskedCode, 75, 11, 1100, believedFrom));
    EXPECT_FALSE(asked.contradictsFreshWrite(kAskedDisplay, 0x12, 75, 11, 1100, believedFrom));
    // An older value that reaches the monitor after 30 was asked tells nothing of 30.
    asked.sent(kAskedDisplay, kAskedCode, 50, 1200);
    EXPECT_TRUE(asked.contradictsFreshWrite(kAskedDisplay, kAskedCode, 75, 11, 5999, believedFrom));
    // Sent once more at 3000 ms: still held back only until 6000 ms.
    asked.asked(kAskedDisplay, kAskedCode, 30, 12, 30, true);
    asked.sent(kAskedDisplay, kAskedCode, 30, 3000);
    EXPECT_TRUE(asked.contradictsFreshWrite(kAskedDisplay, kAskedCode, 75, 13, 5999, believedFrom));
    EXPECT_EQ(believedFrom, 6000u);
    EXPECT_FALSE(asked.contradictsFreshWrite(kAskedDisplay, kAskedCode, 75, 13, 6000, believedFrom));
    // A read returned it: a different value read later was set at the monitor's menu, even the
    // one from before.
    asked.read(kAskedDisplay, kAskedCode, 30, 13);
    EXPECT_FALSE(asked.contradictsFreshWrite(kAskedDisplay, kAskedCode, 75, 14, 3100, believedFrom));
    int again = 0;
    EXPECT_FALSE(asked.sendOnceMore(kAskedDisplay, kAskedCode, 75, 14, again));
}

TEST(DdcAskedValues, AReadBackOfAValueFromBeforeTheSeriesOrSentByTheProgramSendsTheLastOnceMore)
{
    struct Case {
        const char* what;
        int readValue;
        bool sentAgain;
    };
    // A drag 70, 50, 30 from 75; the read-back comes after the last write.
    const Case cases[] = {
        {"the value from before the drag", 75, true},
        {"the drag's first value, which the monitor kept", 70, true},
        {"a value of the drag between", 50, true},
        {"the value asked for", 30, false},
        {"a value set at the monitor's menu", 80, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DdcAskedValues asked;
        int sequence = askDragFromSeventyFive(asked);
        int again = 0;
        EXPECT_EQ(asked.sendOnceMore(kAskedDisplay, kAskedCode, c.readValue, sequence, again), c.sentAgain);
        if (c.sentAgain)
            EXPECT_EQ(again, 30);
        // A read asked for before the last write tells nothing of it.
        EXPECT_FALSE(asked.sendOnceMore(kAskedDisplay, kAskedCode, c.readValue, sequence - 1, again));
    }
}

TEST(DdcAskedValues, AValueTheMonitorToldOfItselfStartsTheNextSeries)
{
    DdcAskedValues asked;
    int again = 0;
    asked.asked(kAskedDisplay, kAskedCode, 30, 10, 75);
    // Set to 80 at the menu, read and shown: 80 is now the value from before.
    asked.read(kAskedDisplay, kAskedCode, 80, 11);
    EXPECT_FALSE(asked.sendOnceMore(kAskedDisplay, kAskedCode, 80, 11, again));
    asked.asked(kAskedDisplay, kAskedCode, 40, 12, 80);
    EXPECT_TRUE(asked.sendOnceMore(kAskedDisplay, kAskedCode, 80, 13, again));
    EXPECT_EQ(again, 40);
    EXPECT_FALSE(asked.sendOnceMore(kAskedDisplay, kAskedCode, 75, 13, again));
    // Sent once more, it is not sent a third time.
    asked.asked(kAskedDisplay, kAskedCode, 40, 14, 40, true);
    EXPECT_FALSE(asked.sendOnceMore(kAskedDisplay, kAskedCode, 80, 15, again));
}

TEST(DdcAskedValues, AValueBetweenTheOneFromBeforeAndTheOneSentIsTheMonitorOnItsWayUntilTwoReadsAgree)
{
    struct Case {
        const char* what;
        std::vector<int> series; // written from 75, numbered from 10; the monitor took the last at 1000 ms
        std::optional<int> before = 75;
        int readSequence = 20;
        int readValue = 54;
        ULONGLONG readAtMs = 1500;
        bool onItsWay = true;
    };
    const Case cases[] = {
        {"a value on the way down", {30}},
        {"a value on the way up", {90}, 75, 20, 80},
        {"a drag that went up first and then down", {90, 30}, 75, 20, 80},
        {"the value from before", {30}, 75, 20, 75, 1500, false},
        {"the value asked for", {30}, 75, 20, 30, 1500, false},
        {"past the value asked for", {30}, 75, 20, 20, 1500, false},
        {"beyond the value from before: the menu's", {30}, 75, 20, 80, 1500, false},
        {"once the bound has passed", {30}, 75, 20, 54, 6000, false},
        {"a read asked for before the write", {30}, 75, 9, 54, 1500, false},
        {"a series begun before the code was ever read", {30}, std::nullopt, 20, 54, 1500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DdcAskedValues asked;
        int sequence = 10;
        std::optional<int> before = c.before;
        for (const int value : c.series) {
            asked.asked(kAskedDisplay, kAskedCode, value, sequence++, before);
            before = value;
        }
        asked.sent(kAskedDisplay, kAskedCode, c.series.back(), 1000);
        EXPECT_EQ(asked.onItsWay(kAskedDisplay, kAskedCode, c.readValue, c.readSequence, c.readAtMs), c.onItsWay);
        if (!c.onItsWay)
            continue;
        // Another value further on is still on the way; the same one twice in a row is where the
        // monitor stands, once the reads are far enough apart that a slow glide would have moved.
        EXPECT_TRUE(asked.onItsWay(kAskedDisplay, kAskedCode, c.readValue + 1, c.readSequence + 1, c.readAtMs + 500));
        EXPECT_TRUE(asked.onItsWay(kAskedDisplay, kAskedCode, c.readValue + 1, c.readSequence + 2, c.readAtMs + 600));
        EXPECT_FALSE(asked.onItsWay(kAskedDisplay, kAskedCode, c.readValue + 1, c.readSequence + 3, c.readAtMs + 800));
    }
}

TEST(DdcAskedValues, NothingIsOnItsWayBeforeTheMonitorTookTheWriteOrAfterAReadAgreed)
{
    DdcAskedValues asked;
    asked.asked(kAskedDisplay, kAskedCode, 30, 10, 75);
    EXPECT_FALSE(asked.onItsWay(kAskedDisplay, kAskedCode, 54, 11, 1500));
    asked.sent(kAskedDisplay, kAskedCode, 30, 1000);
    EXPECT_FALSE(asked.onItsWay(kAskedDisplay + 1, kAskedCode, 54, 11, 1500));
    asked.read(kAskedDisplay, kAskedCode, 30, 11);
    EXPECT_FALSE(asked.onItsWay(kAskedDisplay, kAskedCode, 54, 12, 1500));
    // A new write starts a new way, from the value the monitor agreed on.
    asked.asked(kAskedDisplay, kAskedCode, 60, 13, 30);
    asked.sent(kAskedDisplay, kAskedCode, 60, 2000);
    EXPECT_TRUE(asked.onItsWay(kAskedDisplay, kAskedCode, 54, 14, 2500));
    EXPECT_FALSE(asked.onItsWay(kAskedDisplay, kAskedCode, 70, 15, 2500));
}

// A drag 70, 50, 30 from 75, the last taken at 1000 ms: a read-back that finds a value the drag
// sent before the last, between 75 and 30, may have caught a gliding monitor passing it. It is read
// back again, and only a monitor found on it twice, 300 ms or more apart, has its last value sent
// once more.
TEST(DdcAskedValues, AReadBackOfAValueTheDragPassedIsReadAgainBeforeTheLastIsSentOnceMore)
{
    struct Case {
        const char* what;
        int readValue;
        ULONGLONG readAtMs = 1500;
        bool lastTaken = true; // the monitor took the write of 30
        bool passing = true;
    };
    const Case cases[] = {
        {"a value of the drag between", 50},
        {"the drag's first value", 70},
        {"the value from before the drag", 75, 1500, true, false},
        {"the value asked for", 30, 1500, true, false},
        {"a value the drag never sent", 54, 1500, true, false},
        {"once the bound has passed", 50, 6000, true, false},
        {"before the monitor took the last write", 50, 1500, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DdcAskedValues asked;
        int sequence = askDragFromSeventyFive(asked);
        if (c.lastTaken)
            asked.sent(kAskedDisplay, kAskedCode, 30, 1000);
        EXPECT_EQ(asked.passingSentValue(kAskedDisplay, kAskedCode, c.readValue, sequence++, c.readAtMs), c.passing);
        if (!c.passing)
            continue;
        // Moved on, and found on another value of the drag: still passing. Found there again too
        // soon for a slow glide to have moved, still; a while later, it stands there.
        EXPECT_TRUE(asked.passingSentValue(kAskedDisplay, kAskedCode, c.readValue == 50 ? 70 : 50, sequence++, 2000));
        EXPECT_TRUE(asked.passingSentValue(kAskedDisplay, kAskedCode, c.readValue == 50 ? 70 : 50, sequence++, 2200));
        EXPECT_FALSE(asked.passingSentValue(kAskedDisplay, kAskedCode, c.readValue == 50 ? 70 : 50, sequence, 2300));
        int again = 0;
        EXPECT_TRUE(asked.sendOnceMore(kAskedDisplay, kAskedCode, c.readValue == 50 ? 70 : 50, sequence, again));
        EXPECT_EQ(again, 30);
        // Sent once more, its read-back has nothing more to decide.
        asked.asked(kAskedDisplay, kAskedCode, 30, ++sequence, 50, true);
        EXPECT_FALSE(asked.passingSentValue(kAskedDisplay, kAskedCode, 50, ++sequence, 2500));
    }
}

TEST(DdcAskedValues, AWriteBeforeTheCodeWasEverReadIsSentOnceMoreForAnyOtherValue)
{
    DdcAskedValues asked;
    int again = 0;
    ULONGLONG believedFrom = 0;
    asked.asked(kAskedDisplay, kAskedCode, 30, 10, std::nullopt);
    asked.sent(kAskedDisplay, kAskedCode, 30, 1000);
    // Nothing tells 62 from the value the monitor held before.
    EXPECT_TRUE(asked.contradictsFreshWrite(kAskedDisplay, kAskedCode, 62, 11, 1100, believedFrom));
    EXPECT_TRUE(asked.sendOnceMore(kAskedDisplay, kAskedCode, 62, 11, again));
    EXPECT_EQ(again, 30);
}

} // namespace
