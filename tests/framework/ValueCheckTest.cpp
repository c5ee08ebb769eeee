// The rule for numbers from pages and files: what counts as a whole number, and the reasons
// given for what is refused.
#include <ValueCheck.h>

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(ValueCheckTest, OnlyAWholeDecimalNumberIsANumber)
{
    const struct {
        const wchar_t* text;
        std::optional<long long> number;
    } cases[] = {
        {L"0", 0},
        {L"42", 42},
        {L" -7 ", -7},
        {L"+15", 15},
        {L"\t100\n", 100},
        {L"9223372036854775807", LLONG_MAX},
        {L"-9223372036854775808", LLONG_MIN},
        {L"9223372036854775808", std::nullopt},
        {L"", std::nullopt},
        {L"  ", std::nullopt},
        {L"-", std::nullopt},
        {L"abc", std::nullopt},
        {L"1e30", std::nullopt},
        {L"0x10", std::nullopt},
        {L"12abc", std::nullopt},
        {L"4.5", std::nullopt},
        {L"1 2", std::nullopt},
        {L"--1", std::nullopt},
        {L"\u0661", std::nullopt}, // an Arabic-Indic one is not a decimal digit here
    };
    for (const auto& entry : cases)
        EXPECT_EQ(VMK::wholeNumber(entry.text), entry.number) << testing::PrintToString(std::wstring(entry.text));
}

TEST(ValueCheckTest, RangesAndListsAreKeptAndRefusalsSayWhy)
{
    EXPECT_EQ(VMK::checkValueInRange(L"50", 0, 100).value, 50);
    EXPECT_TRUE(VMK::checkValueInRange(L"0", 0, 100).accepted);
    EXPECT_TRUE(VMK::checkValueInRange(L"100", 0, 100).accepted);
    EXPECT_EQ(VMK::checkValueInRange(L"101", 0, 100).reason, L"101 is outside the range 0 to 100.");
    EXPECT_EQ(VMK::checkValueInRange(L"-1", 0, 100).reason, L"-1 is outside the range 0 to 100.");
    EXPECT_EQ(VMK::checkValueInRange(L"soft", 0, 100).reason, L"\u201Csoft\u201D is not a whole number.");
    EXPECT_FALSE(VMK::checkValueInRange(L"soft", 0, 100).accepted);

    EXPECT_EQ(VMK::checkValueInList(L"11", {0, 3, 11}).value, 11);
    EXPECT_EQ(VMK::checkValueInList(L"4", {0, 3, 11}).reason, L"4 is not one of the values 0, 3, 11.");
    EXPECT_EQ(VMK::checkValueInList(L"4", {}).reason, L"4 is not taken: this setting offers no values.");

    // A long list is named by its first sixteen values; a long text by its first forty characters.
    std::list<int> many;
    for (int value = 1; value <= 20; ++value)
        many.push_back(value);
    EXPECT_EQ(VMK::checkValueInList(L"0", many).reason,
              L"0 is not one of the values 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, \u2026.");
    EXPECT_EQ(VMK::checkValueInRange(std::wstring(50, L'x') + L"\n", 0, 1).reason,
              L"\u201C" + std::wstring(40, L'x') + L"\u2026\u201D is not a whole number.");
    EXPECT_EQ(VMK::notANumberReason(L"a\nb"), L"\u201Ca b\u201D is not a whole number.");
}

} // namespace
