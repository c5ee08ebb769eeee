// The VCP cache: which value wins when requests finish out of order, the colour-preset
// pseudo-code, update's answers and the enabled flag.
#include "support/MachineTest.h"

#include <VCPCache.h>
#include <VCPSequence.h>

#include <climits>
#include <set>
#include <thread>
#include <vector>

namespace {

using VMK::VCPCache;

constexpr int kDisplay = 0x10001;
constexpr int kOtherDisplay = 0x20001;
constexpr int kBrightness = 0x10;

// Each test gets a fresh VCPCache of its own; nothing is shared between tests.
class VCPCacheTest : public test::MachineTest {
protected:
    // The outputs start at -1 so that lookup's untouched outputs can be told from stored ones:
    // `found` is true only when lookup wrote a current value.
    struct Value {
        int type = -1;
        int maximum = -1;
        int current = -1;
        bool read = false;
        bool found = false;
    };

    Value lookup(int display, int code) const
    {
        Value value;
        // Lookup's return tells whether the value came from the monitor, not whether the cache
        // knows it: a written value gives false here but still fills the outputs.
        value.read = cache.lookup(display, code, value.type, value.maximum, value.current);
        value.found = value.current != -1;
        return value;
    }

    VCPCache cache;
};

// isNewer compares sequence numbers across wrap-around: a held value that lies more than
// 0x1FFFFFFF ahead of the candidate is taken as an old number the counter has since wrapped past.
// For example, 0 against 0x1FFFFFFF is older, but 0 against 0x20000000 is newer.
TEST(VCPSequenceOrder, NewerMeansLaterUnlessTheDistanceIsAWrapAround)
{
    struct Case {
        int candidate;
        int held;
        bool newer;
    };
    const Case cases[] = {
        {2, 1, true},
        {1, 2, false},
        {5, 5, false},                   // equal is not newer
        {0x1FFFFFFF, 0, true},
        {0, 0x1FFFFFFF, false},          // exactly the limit: still older
        {0, 0x20000000, true},           // beyond the limit: the counter wrapped
        {5, 0x30000000, true},
        {INT_MIN, INT_MAX, true},        // 0x7FFFFFFF -> 0x80000000
        {INT_MAX, INT_MIN, false},
        {0, -1, true},                   // 0xFFFFFFFF -> 0
        {-1, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VCPCache::isNewer(c.candidate, c.held), c.newer) << c.candidate << " vs " << c.held;
}

// A write stores type 0 and maximum 0 because only a read reports them.
TEST_F(VCPCacheTest, AWrittenValueIsKnownButNotReadFromTheMonitor)
{
    EXPECT_TRUE(cache.write(kDisplay, kBrightness, 50, 1));
    const Value value = lookup(kDisplay, kBrightness);
    EXPECT_TRUE(value.found);
    EXPECT_FALSE(value.read);
    EXPECT_EQ(value.type, 0);
    EXPECT_EQ(value.maximum, 0);
    EXPECT_EQ(value.current, 50);
    EXPECT_FALSE(lookup(kOtherDisplay, kBrightness).found);
}

TEST_F(VCPCacheTest, ALookupOfAnUnknownCodeLeavesTheOutputsAlone)
{
    cache.write(kDisplay, kBrightness, 50, 1);
    int type = 7, maximum = 8, current = 9;
    EXPECT_FALSE(cache.lookup(kDisplay, 0x12, type, maximum, current));
    EXPECT_FALSE(cache.lookup(kOtherDisplay, kBrightness, type, maximum, current));
    EXPECT_EQ(type, 7);
    EXPECT_EQ(maximum, 8);
    EXPECT_EQ(current, 9);
}

// The read carries sequence 6, so it was queued before the write with sequence 7; when it finishes
// later, its 30 must not replace the written 50.
TEST_F(VCPCacheTest, AReadQueuedBeforeAWriteCannotUndoIt)
{
    EXPECT_TRUE(cache.write(kDisplay, kBrightness, 50, 7));
    EXPECT_EQ(cache.update(kDisplay, kBrightness, 0, 100, 30, 6), VCPCache::kUnchanged);
    const Value value = lookup(kDisplay, kBrightness);
    EXPECT_EQ(value.current, 50);
    EXPECT_EQ(value.maximum, 0);
    EXPECT_FALSE(value.read);
}

TEST_F(VCPCacheTest, WriteChangesOnlyForANewerSequenceAndADifferentValue)
{
    struct Case {
        int value;
        int sequence;
        bool changed;
        int currentAfter;
    };
    // Each case starts from an entry holding 50 with sequence 10.
    const Case cases[] = {
        {60, 11, true, 60},
        {50, 11, false, 50},
        {60, 10, false, 50}, // equal sequence
        {60, 9, false, 50},
        {60, 10 + 0x20000000, true, 60},
        {60, 10 - 0x20000000, true, 60}, // a wrapped counter
    };
    for (const Case& c : cases) {
        // Each case starts from a cleared cache, so the sequence a case accepts does not carry
        // into the next one.
        cache.clear();
        cache.write(kDisplay, kBrightness, 50, 10);
        EXPECT_EQ(cache.write(kDisplay, kBrightness, c.value, c.sequence), c.changed) << c.value << "@" << c.sequence;
        EXPECT_EQ(lookup(kDisplay, kBrightness).current, c.currentAfter) << c.value << "@" << c.sequence;
    }
}

TEST_F(VCPCacheTest, AnAcceptedSameValueWriteStillAdvancesTheSequence)
{
    // The write with sequence 12 changes no value and returns false, yet 12 becomes the held
    // sequence, so the later write with sequence 11 and value 70 counts as older and is refused.
    cache.write(kDisplay, kBrightness, 50, 10);
    EXPECT_FALSE(cache.write(kDisplay, kBrightness, 50, 12));
    EXPECT_FALSE(cache.write(kDisplay, kBrightness, 70, 11));
    EXPECT_EQ(lookup(kDisplay, kBrightness).current, 50);
}

// When several fields change at once, a changed current wins over a changed maximum, and a changed
// maximum wins over a changed type: 2/200/60 answers kCurrentChanged and 2/200/50 answers
// kMaximumChanged.
TEST_F(VCPCacheTest, UpdateAnswersWithTheMostTellingChange)
{
    struct Case {
        int type;
        int maximum;
        int current;
        int answer;
    };
    // Each case updates an entry read as type 1, maximum 100, current 50.
    const Case cases[] = {
        {1, 100, 50, VCPCache::kUnchanged},
        {1, 100, 60, VCPCache::kCurrentChanged},
        {1, 200, 50, VCPCache::kMaximumChanged},
        {2, 100, 50, VCPCache::kTypeChanged},
        {2, 200, 60, VCPCache::kCurrentChanged},
        {2, 200, 50, VCPCache::kMaximumChanged},
    };
    for (const Case& c : cases) {
        cache.clear();
        // The first update of a code that is not yet held answers kNewEntry rather than any
        // change.
        ASSERT_EQ(cache.update(kDisplay, kBrightness, 1, 100, 50, 1), VCPCache::kNewEntry);
        EXPECT_EQ(cache.update(kDisplay, kBrightness, c.type, c.maximum, c.current, 2), c.answer)
            << c.type << "/" << c.maximum << "/" << c.current;
        const Value value = lookup(kDisplay, kBrightness);
        EXPECT_EQ(value.type, c.type);
        EXPECT_EQ(value.maximum, c.maximum);
        EXPECT_EQ(value.current, c.current);
        EXPECT_TRUE(value.read);
    }
}

TEST_F(VCPCacheTest, AnOlderOrEqualUpdateChangesNothing)
{
    cache.update(kDisplay, kBrightness, 1, 100, 50, 5);
    // Sequence 5 equals the held one, so it is not newer; sequence 4 is older. Neither changes the
    // entry.
    EXPECT_EQ(cache.update(kDisplay, kBrightness, 2, 200, 60, 5), VCPCache::kUnchanged);
    EXPECT_EQ(cache.update(kDisplay, kBrightness, 2, 200, 60, 4), VCPCache::kUnchanged);
    EXPECT_EQ(lookup(kDisplay, kBrightness).current, 50);
}

TEST_F(VCPCacheTest, AnUpdateWithTheSameValuesMarksTheEntryReadAndAdvancesItsSequence)
{
    cache.write(kDisplay, kBrightness, 50, 5);
    // The written entry already held type 0, maximum 0 and current 50, so nothing changes, but the
    // entry is marked as read.
    EXPECT_EQ(cache.update(kDisplay, kBrightness, 0, 0, 50, 6), VCPCache::kUnchanged);
    EXPECT_TRUE(lookup(kDisplay, kBrightness).read);
    // Sequence 6 is now held: another 6 is not newer, 7 is.
    EXPECT_EQ(cache.update(kDisplay, kBrightness, 0, 0, 99, 6), VCPCache::kUnchanged);
    EXPECT_EQ(cache.update(kDisplay, kBrightness, 0, 0, 99, 7), VCPCache::kCurrentChanged);
}

TEST_F(VCPCacheTest, TheUserPresetPseudoCodeIsStoredAsTheColourPreset)
{
    struct Case {
        int value;
        int stored;
    };
    // Pseudo-code values 1, 2 and 3 are stored as colour presets 0x0B, 0x0C and 0x0D; any other
    // value is stored unchanged.
    const Case cases[] = {{1, 0x0B}, {2, 0x0C}, {3, 0x0D}, {0, 0}, {4, 4}, {0x0B, 0x0B}};
    int sequence = 1;
    // sequence++ makes each write newer than the last, so every case is accepted.
    for (const Case& c : cases) {
        cache.write(kDisplay, VCPCache::kUserPresetPseudoCode, c.value, sequence++);
        EXPECT_EQ(lookup(kDisplay, VCPCache::kColorPresetCode).current, c.stored) << c.value;
    }
    EXPECT_FALSE(lookup(kDisplay, VCPCache::kUserPresetPseudoCode).found);

    // The update maps current 2 to 0x0C, which differs from the 0x0B the last write stored, so the
    // answer is kCurrentChanged; the maximum 0x0D is kept unchanged.
    EXPECT_EQ(cache.update(kDisplay, VCPCache::kUserPresetPseudoCode, 0, 0x0D, 2, sequence++),
              VCPCache::kCurrentChanged);
    const Value value = lookup(kDisplay, VCPCache::kColorPresetCode);
    EXPECT_EQ(value.current, 0x0C);
    EXPECT_EQ(value.maximum, 0x0D);
}

TEST_F(VCPCacheTest, ADisabledCacheStoresNothingButStillAnswers)
{
    // The entry stored while the cache was enabled stays readable after disabling; writes and
    // updates then store nothing and answer false or kUnchanged.
    cache.update(kDisplay, kBrightness, 0, 100, 50, 1);
    cache.setEnabled(false);
    EXPECT_FALSE(cache.write(kDisplay, kBrightness, 60, 2));
    EXPECT_EQ(cache.update(kDisplay, kBrightness, 0, 100, 70, 3), VCPCache::kUnchanged);
    EXPECT_FALSE(cache.write(kDisplay, 0x12, 60, 4));
    EXPECT_EQ(cache.update(kDisplay, 0x12, 0, 100, 70, 5), VCPCache::kUnchanged);
    EXPECT_EQ(lookup(kDisplay, kBrightness).current, 50);
    EXPECT_FALSE(lookup(kDisplay, 0x12).found);

    cache.setEnabled(true);
    EXPECT_TRUE(cache.write(kDisplay, kBrightness, 60, 6));
}

TEST_F(VCPCacheTest, ClearForgetsEveryDisplayAndKeepsTheEnabledFlag)
{
    cache.write(kDisplay, kBrightness, 50, 1);
    cache.write(kOtherDisplay, kBrightness, 50, 2);
    cache.setEnabled(false);
    // Clear drops the entries of all displays but leaves the enabled flag unchanged.
    cache.clear();
    EXPECT_FALSE(lookup(kDisplay, kBrightness).found);
    EXPECT_FALSE(lookup(kOtherDisplay, kBrightness).found);
    EXPECT_FALSE(cache.isEnabled());
}

TEST_F(VCPCacheTest, ARefusedWriteIsTakenBackOnlyWhileNoNewerRequestReplacedIt)
{
    VMK::VCPInfo before;
    ASSERT_EQ(cache.update(kDisplay, kBrightness, 0, 100, 75, 1), VCPCache::kNewEntry);
    ASSERT_TRUE(cache.find(kDisplay, kBrightness, before));
    ASSERT_TRUE(cache.write(kDisplay, kBrightness, 30, 2));
    // Sequence 2 is still the held one, so the restore brings back the snapshot, including its
    // read flag.
    EXPECT_TRUE(cache.restore(kDisplay, kBrightness, 2, &before));
    Value value = lookup(kDisplay, kBrightness);
    EXPECT_EQ(value.current, 75);
    EXPECT_EQ(value.maximum, 100);
    EXPECT_TRUE(value.read);

    // A later write owns the entry now: the refusal of an earlier one changes nothing.
    ASSERT_TRUE(cache.write(kDisplay, kBrightness, 30, 3));
    ASSERT_TRUE(cache.write(kDisplay, kBrightness, 40, 4));
    // The entry now holds sequence 4, so the refusal of write 3 returns false and leaves 40 in
    // place.
    EXPECT_FALSE(cache.restore(kDisplay, kBrightness, 3, &before));
    EXPECT_EQ(lookup(kDisplay, kBrightness).current, 40);

    // With nothing known before, the refused value goes.
    ASSERT_TRUE(cache.write(kOtherDisplay, kBrightness, 10, 5));
    // A null snapshot means the value was unknown before the write, so the restore removes the
    // entry.
    EXPECT_TRUE(cache.restore(kOtherDisplay, kBrightness, 5, nullptr));
    EXPECT_FALSE(lookup(kOtherDisplay, kBrightness).found);
    EXPECT_FALSE(cache.find(kOtherDisplay, kBrightness, before));
}

TEST(VCPSequenceCounter, NumbersFollowEachOtherAndAreNeverHandedOutTwice)
{
    // Nothing else in this process takes numbers: the first request gets 1.
    const int first = VMK::nextVcpSequence();
    // This expects no other code in the process to take a number first.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(VMK::nextVcpSequence(), first + 1);

    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::vector<std::vector<int>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&taken, t] {
            for (int i = 0; i < kPerThread; ++i)
                taken[t].push_back(VMK::nextVcpSequence());
        });
    }
    // The threads are joined before `taken` is read, so all 8000 numbers are in place.
    for (std::thread& thread : threads)
        thread.join();
    std::set<int> all;
    for (const auto& numbers : taken)
        all.insert(numbers.begin(), numbers.end());
    // 8000 distinct numbers rule out duplicates, and because the smallest is first+2 and the
    // largest is first+1+8000, they also form one gap-free run after the two taken above.
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kPerThread));
    EXPECT_EQ(*all.begin(), first + 2);
    EXPECT_EQ(*all.rbegin(), first + 1 + kThreads * kPerThread);
}

} // namespace
