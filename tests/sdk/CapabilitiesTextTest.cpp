// Reading capabilities strings: keyword texts and VCP tables from made-up strings that show each
// rule, and the real monitors' strings read to the same codes and values as the DDC channel's
// own reading gives.
#include <CapabilitiesReply.h>
#include <CapabilitiesText.h>
#include <VcpCapabilities.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using Table = std::map<int, std::vector<int>>;

// The tables keep 32 values per code, unused ones 0: a list's trailing zeros are not told apart
// from them, so tables are compared without them.
std::vector<int> withoutTrailingZeros(std::vector<int> values)
{
    // Only trailing zeros go, so {5, 6, 8, 0, 0, …} becomes {5, 6, 8} and an all-zero array
    // becomes empty; a 00 that really ends a list is dropped too, which is why "0203(10 00)"
    // expects {0x10} for code 03.
    while (!values.empty() && values.back() == 0)
        values.pop_back();
    return values;
}

// Code -> values; a code listed without values has none. Checks each entry's kind.
Table tableOf(const CapabilitiesText& parsed)
{
    Table table;
    // Continuous codes go in first with an empty list, so the discrete loop's count check fails
    // any code that shows up in both lists or twice among the discrete ones.
    for (const sCapEntry& entry : parsed.continuous) {
        EXPECT_EQ(entry.kind, 1);
        table[entry.code];
    }
    for (const sCapEntry& entry : parsed.discrete) {
        EXPECT_EQ(entry.kind, 0);
        EXPECT_FALSE(table.count(entry.code)) << "code listed twice: " << entry.code;
        // The 32-slot array is copied whole, then trimmed, so unused slots never reach the
        // comparison.
        table[entry.code] = withoutTrailingZeros({entry.values, entry.values + 32});
    }
    return table;
}

// Codes given a value list (14 and 60) are expected as discrete, the four bare codes as
// continuous; values are hexadecimal, so 0F is read as 15.
TEST(CapabilitiesTextTest, KeywordsAndTables)
{
    const CapabilitiesText parsed = ReadCapabilitiesText(
        "prot(monitor)type(lcd)model(X1)cmds(01 02 03)vcp(02 04 10 12 14(05 06 08) 60(01 03 0F))mccs_ver(2.2)");
    EXPECT_EQ(parsed.protocol, "monitor");
    EXPECT_EQ(parsed.type, "lcd");
    EXPECT_EQ(parsed.model, "X1");
    EXPECT_EQ(parsed.mccsVersion, "2.2");
    EXPECT_FALSE(parsed.mpuVersion);
    EXPECT_FALSE(parsed.assetEeprom);
    EXPECT_EQ(tableOf(parsed), (Table{{0x02, {}}, {0x04, {}}, {0x10, {}}, {0x12, {}}, {0x14, {5, 6, 8}},
                                     {0x60, {1, 3, 15}}}));
    EXPECT_EQ(parsed.discrete.size(), 2u);
    EXPECT_EQ(parsed.continuous.size(), 4u);
}

TEST(CapabilitiesTextTest, TheVcpListAsRealMonitorsWriteIt)
{
    // The values are value % 10 for 1..40, that is 1…9, 0, 1…, forty in all; the 32nd is 32 % 10 =
    // 2, which is the slot checked below.
    std::string longList = "vcp(14(";
    for (int value = 1; value <= 40; ++value)
        longList += std::to_string(value % 10) + " ";
    longList += "))";
    // The declared block length is 128, so exactly these 128 bytes must be skipped before vcp(10)
    // is read.
    const std::string bytes128(128, '\x01');
    struct Case {
        const char* name;
        std::string text;
        Table table;
        bool zeroCode;
    };
    const Case cases[] = {
        {"a list left open is closed", "vcp(10 12", {{0x10, {}}, {0x12, {}}}, false},
        {"lower-case hexadecimal", "vcp(1a 0b(0c 1d))", {{0x1A, {}}, {0x0B, {0x0C, 0x1D}}}, false},
        {"code 00 is noted, not stored", "vcp(00 10)", {{0x10, {}}}, true},
        {"an empty value list", "vcp(60())", {{0x60, {}}}, false},
        {"run-together hexadecimal", "vcp(021012)", {{0x02, {}}, {0x10, {}}, {0x12, {}}}, false},
        {"run-together codes and lists", "vcp(0203(10 00)0405)", {{0x02, {}}, {0x03, {0x10}}, {0x04, {}}, {0x05, {}}},
         false},
        {"one-digit values", "vcp(14(1 2 3))", {{0x14, {1, 2, 3}}}, false},
        {"a list inside a value list", "vcp(DC(00(01 02) 03) E0)", {{0xDC, {0x00, 0x03}}, {0xE0, {}}}, false},
        {"a segment name ends a list left open", "vcp(10 DFmccs_ver(2.1)", {{0x10, {}}, {0xDF, {}}}, false},
        {"a binary block is removed", "edid bin(128(" + bytes128 + "))vcp(10)", {{0x10, {}}}, false},
        {"a binary block longer than the text", "vcp(10)edid bin(999(ab))vcp(12)", {{0x10, {}}}, false},
        {"a model name with bin in it", "model(Robin(x))vcp(10)", {{0x10, {}}}, false},
        {"more closing than opening brackets", "vcp(10 12))) 14", {{0x10, {}}, {0x12, {}}}, false},
        {"a list of more than 32 values", longList, {{0x14, {}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CapabilitiesText parsed = ReadCapabilitiesText(c.text);
        Table table = tableOf(parsed);
        // This list has zeros inside it and is cut at 32 values, so its table is not compared;
        // only the last kept slot is checked.
        if (std::string(c.name) == "a list of more than 32 values") {
            ASSERT_EQ(parsed.discrete.size(), 1u);
            EXPECT_EQ(parsed.discrete[0].values[31], 2); // the 32nd value; the rest is dropped
            continue;
        }
        EXPECT_EQ(table, c.table);
        EXPECT_EQ(parsed.zeroCodeListed, c.zeroCode);
    }
    // The extra closing bracket before model(x) must raise the flag for missing opening brackets.
    EXPECT_TRUE(ReadCapabilitiesText("vcp(10)) model(x)").missingOpenBrackets);
    // After the 128-byte block, keyword reading carries on and still finds the model.
    EXPECT_EQ(ReadCapabilitiesText("edid bin(128(" + bytes128 + ")) model(M)").model, "M");
}

TEST(CapabilitiesTextTest, EveryCodeFitsTheTables)
{
    std::string text = "vcp(";
    // Codes 00 to FF, each as two upper-case hex digits and a space; the 4-byte buffer holds "FF "
    // plus the terminator.
    for (int code = 0; code < 256; ++code) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X ", code);
        text += hex;
    }
    text += ")";
    const CapabilitiesText parsed = ReadCapabilitiesText(text);
    // Every code is bare, so all are continuous except 00, which is only flagged and not stored:
    // 256 − 1 = 255.
    EXPECT_EQ(parsed.continuous.size(), 255u);
    EXPECT_TRUE(parsed.zeroCodeListed);
}

// Two readings of one grammar: the SDK's and the DDC channel's must find the same codes with
// the same values in what real monitors send.
TEST(CapabilitiesTextTest, RealStringsReadAsTheDdcChannelReadsThem)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(MONOVUE_TEST_DATA) + "/caps")) {
        // Binary mode keeps the reply's bytes exactly as stored.
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string reply{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        SCOPED_TRACE(entry.path().filename().string());
        ++files;

        // The channel's path first turns the raw reply into text, then parses it; the SDK's reader
        // gets the raw reply directly.
        const VMK::VcpCapabilities channel = VMK::VcpCapabilities::parse(VMK::capabilitiesReplyText(
            reinterpret_cast<const BYTE*>(reply.data()), static_cast<DWORD>(reply.size())));
        Table expected;
        for (const auto& [code, capEntry] : channel.table)
            expected[code] = withoutTrailingZeros({capEntry.values.begin(), capEntry.values.end()});

        const Table sdk = tableOf(ReadCapabilitiesText(reply));
        // Requiring more than ten codes keeps a comparison of two near-empty tables from passing.
        EXPECT_GT(sdk.size(), 10u);
        EXPECT_EQ(sdk, expected);
    }
    // Counting the files makes an empty folder fail instead of passing with no comparisons.
    EXPECT_EQ(files, 7);
}

} // namespace
