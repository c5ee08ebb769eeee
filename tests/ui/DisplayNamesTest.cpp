// The names the pages and menus give the active displays, and finding a display again by the
// name a page sends back.
#include "FakeDdcPlugins.h"

#include <DisplayUtil.h>
#include <DisplayUtil_Tavo.h>

#include <gtest/gtest.h>

namespace {

using Names = std::list<std::wstring>;

// Builds an active record with a fixed maker and, unless told otherwise, monitor "M1" and serial
// "S1", so every expected name below ends in "M1(S1)" after any prefix the util adds.
VMK::DisplayInfo display(int id, const std::wstring& monitor = L"M1", const std::wstring& serial = L"S1")
{
    VMK::DisplayInfo record;
    record.displayId = id;
    record.manufacturer = L"Dell Inc.";
    record.monitorName = monitor;
    record.serialNumber = serial;
    record.isActive = true;
    return record;
}

// Every display of `ids` on one adapter.
void shareOneAdapter(test::FakeDisplays& displays)
{
    // Every id is gathered before any record is changed, so each record gets the same full list,
    // its own id included. The names test shows how it is used: a display's own number comes
    // first, then the others in list order, as in "2|1|3".
    std::list<std::int32_t> ids;
    for (const VMK::DisplayInfo& record : displays.active)
        ids.push_back(record.displayId);
    for (VMK::DisplayInfo& record : displays.active) {
        record.sharesAdapter = true;
        record.adapterDisplays = ids;
    }
}

Names namesOf(VMK::DisplayUtil& util)
{
    Names names;
    util.getDisplayNames(names);
    return names;
}

TEST(DisplayNamesTest, NamesCarryThePositionAndTheSharedAdapter)
{
    struct Case {
        const char* what;
        int displays;
        bool shared;
        Names expected;
    };
    const Case cases[] = {
        {"one display", 1, false, {L"M1(S1)"}},
        {"two displays", 2, false, {L"1 - M1(S1)", L"2 - M1(S1)"}},
        {"two on one adapter", 2, true, {L"1|2 - M1(S1)", L"2|1 - M1(S1)"}},
        {"three on one adapter", 3, true, {L"1|2|3 - M1(S1)", L"2|1|3 - M1(S1)", L"3|1|2 - M1(S1)"}},
    };
    // Display i gets id 0x10000 * i + 1. The expected names number the displays 1 to i in push
    // order. The highest id is then looked up alone, so getDisplayName must agree with the last
    // entry of the full list.
    for (const Case& c : cases) {
        test::FakeDisplays displays;
        for (int i = 1; i <= c.displays; ++i)
            displays.active.push_back(display(0x10000 * i + 1));
        if (c.shared)
            shareOneAdapter(displays);
        VMK::DisplayUtil util(&displays);
        EXPECT_EQ(namesOf(util), c.expected) << c.what;
        // std::prev on end() needs a non-empty expected list, which every case has.
        const Names::const_iterator last = std::prev(c.expected.end());
        EXPECT_EQ(util.getDisplayName(0x10000 * c.displays + 1), *last) << c.what;
    }
}

TEST(DisplayNamesTest, TheBrandVariantNamesWithoutSerial)
{
    test::FakeDisplays displays;
    displays.active.push_back(display(0x10001, L"JYT42"));
    displays.active.back().manufacturer = L"KWZ";
    displays.active.push_back(display(0x20001, L"TAVO JYT42"));
    displays.active.back().manufacturer = L"KWZ";
    displays.active.push_back(display(0x30001, L"DELL S2817Q"));
    displays.active.push_back(display(0x40001, L""));
    VMK::DisplayUtil_Tavo util(&displays);
    EXPECT_EQ(namesOf(util),
              (Names{L"1 - TAVO JYT42", L"2 - TAVO JYT42", L"3 - DELL S2817Q", L"4 - Generic Display"}));
}

TEST(DisplayNamesTest, LongNamesAndPrefixesAreCut)
{
    // With no prefix, 320 characters are cut to 299 and the "(S1)" suffix falls off with the cut.
    // With the "2 - " prefix, only 295 characters of the monitor remain, so the whole name is
    // still 299 long.
    const std::wstring monitor(320, L'x');
    EXPECT_EQ(VMK::DisplayUtil().formatName(display(1, monitor)), std::wstring(299, L'x'));

    test::FakeDisplays displays;
    displays.active.push_back(display(0x10001, monitor));
    displays.active.push_back(display(0x20001, monitor));
    EXPECT_EQ(VMK::DisplayUtil(&displays).getDisplayName(0x20001), L"2 - " + std::wstring(295, L'x'));

    // Thirty displays cloned on one adapter: the prefix stops at 49 characters.
    test::FakeDisplays clones;
    // Nine one-digit ids with their bars take 18 characters and ten two-digit ones take 30. The
    // 49th character is therefore the "2" of 20, where the prefix stops.
    for (int i = 1; i <= 30; ++i)
        clones.active.push_back(display(0x10000 * i + 1));
    shareOneAdapter(clones);
    EXPECT_EQ(VMK::DisplayUtil(&clones).getDisplayName(0x10001),
              L"1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19|2 - M1(S1)");
}

TEST(DisplayNamesTest, DisplaysAreFoundByTheirExactName)
{
    test::FakeDisplays displays;
    displays.active.push_back(display(0x10001, L"M1", L"S1"));
    displays.active.push_back(display(0x20001, L"M2", L"S2"));
    VMK::DisplayUtil util(&displays);

    // Only the exact name finds a display. A lower-case spelling, a name without its position
    // prefix, or an empty name each give 0.
    EXPECT_EQ(util.idByName(L"1 - M1(S1)"), 0x10001u);
    EXPECT_EQ(util.idByName(L"2 - M2(S2)"), 0x20001u);
    EXPECT_EQ(util.idByName(L"2 - m2(s2)"), 0u);
    EXPECT_EQ(util.idByName(L"M2(S2)"), 0u);
    EXPECT_EQ(util.idByName(L""), 0u);

    // An unknown id still answers index 1, while its name is empty.
    EXPECT_EQ(util.indexOf(0x20001), 2);
    EXPECT_EQ(util.indexOf(0x70001), 1);
    EXPECT_EQ(util.getDisplayName(0x70001), L"");
}

TEST(DisplayNamesTest, AnInactiveDisplayHasNoName)
{
    test::FakeDisplays displays;
    displays.active.push_back(display(0x10001));
    displays.active.push_back(display(0x20001));
    // The inactive record drops out of the list and cannot be found by name. The remaining display
    // still carries the "1 - " prefix, which the one-display case leaves out, so the prefix counts
    // the inactive record too.
    displays.active.back().isActive = false;
    VMK::DisplayUtil util(&displays);
    EXPECT_EQ(util.getDisplayName(0x20001), L"");
    EXPECT_EQ(util.idByName(L"2 - M1(S1)"), 0u);
    EXPECT_EQ(namesOf(util), (Names{L"1 - M1(S1)"}));
}

} // namespace
