// Telling which monitor is which across an enumeration, and when the set of displays changed.
#include <DisplaySetDiff.h>

#include <gtest/gtest.h>

namespace {

using VMK::DisplayInfo;
using VMK::DisplayRecordMap;
using Pairs = std::vector<VMK::DispConfigChangedEventArgs::IdPair>;

struct Monitor {
    DWORD id;
    const wchar_t* model;
    const wchar_t* serial;
    // A monitor counts as active unless a case sets this to false.
    bool active = true;
};

// Records are keyed by the monitor's id. A later monitor with the same id would overwrite an
// earlier one.
DisplayRecordMap recordsOf(const std::vector<Monitor>& monitors)
{
    DisplayRecordMap records;
    for (const Monitor& monitor : monitors) {
        DisplayInfo record;
        record.displayId = static_cast<std::int32_t>(monitor.id);
        record.modelId = monitor.model;
        record.serialNumber = monitor.serial;
        record.isActive = monitor.active;
        records[monitor.id] = record;
    }
    return records;
}

TEST(DisplaySetDiffTest, PairsMonitorsByModelAndSerial)
{
    const Monitor dell{0x10001, L"DEL40EE", L"J42"};
    const Monitor aoc{0x10002, L"AOC2270", L"ANW"};
    const struct {
        const char* what;
        std::vector<Monitor> before, now;
        bool changed;
        // Each pair is (id before, id now). 0 stands for "no earlier id", used when a monitor has
        // just been plugged in.
        Pairs pairs;
    } cases[] = {
        {"the same monitors", {dell, aoc}, {dell, aoc}, false, {{0x10001, 0x10001}, {0x10002, 0x10002}}},
        {"a monitor plugged in", {dell}, {dell, aoc}, true, {{0x10001, 0x10001}, {0, 0x10002}}},
        {"a monitor on another port", {dell, aoc}, {dell, {0x20001, L"AOC2270", L"ANW"}}, true,
         {{0x10001, 0x10001}, {0x10002, 0x20001}}},
        {"a monitor gone", {dell, aoc}, {dell}, true, {{0x10001, 0x10001}}},
        {"a monitor switched off", {dell, aoc}, {dell, {0x10002, L"AOC2270", L"ANW", false}}, true,
         {{0x10001, 0x10001}}},
        {"two of one model with one serial swap ports: both take the last",
         {{0x10001, L"DEL40EE", L"0"}, {0x10002, L"DEL40EE", L"0"}},
         {{0x10001, L"DEL40EE", L"0"}, {0x10002, L"DEL40EE", L"0"}}, true, {{0x10002, 0x10001}, {0x10002, 0x10002}}},
        {"every display gone", {dell, aoc}, {}, true, {}},
        {"nothing before and after", {}, {}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The vector starts with a {9, 9} pair that no expectation contains. This shows
        // diffDisplaySets replaces the pairs instead of appending to them.
        Pairs pairs{{9, 9}};
        EXPECT_EQ(VMK::diffDisplaySets(recordsOf(c.before), recordsOf(c.now), pairs), c.changed);
        EXPECT_EQ(pairs, c.pairs);
    }
}

} // namespace
