// The DDC channel's reading of capabilities strings: the VCP codes with their value lists and
// the model, from made-up strings and from real monitors' replies.
#include <CapabilitiesReply.h>
#include <VcpCapabilities.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using VMK::VcpCapabilities;
using Table = std::map<int, std::vector<int>>;

Table tableOf(const VcpCapabilities& capabilities)
{
    Table table;
    for (const auto& [code, entry] : capabilities.table) {
        EXPECT_EQ(entry.code, code);
        EXPECT_TRUE(entry.listed);
        table[code] = std::vector<int>(entry.values.begin(), entry.values.end());
    }
    return table;
}

std::string readTestData(const std::string& name)
{
    std::ifstream file(std::string(MONOVUE_TEST_DATA) + "/caps/" + name, std::ios::binary);
    EXPECT_TRUE(file.is_open()) << name;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

VcpCapabilities parseReply(const std::string& reply)
{
    const std::wstring text =
        VMK::capabilitiesReplyText(reinterpret_cast<const BYTE*>(reply.data()), static_cast<DWORD>(reply.size()));
    return VcpCapabilities::parse(text);
}

TEST(VcpCapabilities, ReadsCodesValueListsAndMalformedText)
{
    struct Case {
        const wchar_t* text;
        Table table;
    };
    const Case cases[] = {
        {L"vcp(02 04 10 14(05 06 08) DF)", {{0x02, {}}, {0x04, {}}, {0x10, {}}, {0x14, {5, 6, 8}}, {0xDF, {}}}},
        // A blank before "(": the code is listed first without, then with its values.
        {L"vcp(02 14 (05 06) DF)", {{0x02, {}}, {0x14, {5, 6}}, {0xDF, {}}}},
        {L"vcp(60( 11 12) DF)", {{0x60, {0x11, 0x12}}, {0xDF, {}}}},
        // A blank before ")" ends the list without adding a value.
        {L"vcp(14(05 08 ) DF)", {{0x14, {5, 8}}, {0xDF, {}}}},
        {L"vcp(df e0(0a 1b))", {{0xDF, {}}, {0xE0, {0x0A, 0x1B}}}},
        // A "(" inside a list starts the list of the code before it; its ")" closes the list,
        // and the next ")" closes "vcp(" early.
        {L"vcp(02 14(05 06(01 02) 08) DF)", {{0x02, {}}, {0x06, {5, 1, 2}}, {0x08, {}}}},
        // Unterminated: what a blank or ")" has not completed is not listed.
        {L"vcp(02 04 10", {{0x02, {}}, {0x04, {}}}},
        {L"vcp(02 14(05 06", {{0x02, {}}}},
        // Code 0 is never listed; characters other than hexadecimal digits are skipped.
        {L"vcp(00 0x1A 1G 10", {{0x1A, {}}, {0x01, {}}}},
        // Run-together codes are one token; only its last eight digits count.
        {L"vcp(0203(10 00)0405080B0C101214(05))", {{0x0203, {0x10, 0}}, {0x0C101214, {5}}}},
        {L"vcp()", {}},
        {L"(prot(monitor)type(lcd)cmds(01 02))", {}},
        {L"", {}},
    };
    for (const Case& c : cases) {
        const VcpCapabilities capabilities = VcpCapabilities::parse(c.text);
        EXPECT_EQ(tableOf(capabilities), c.table) << c.text;
        EXPECT_EQ(capabilities.isUsable(), !c.table.empty()) << c.text;
    }
}

TEST(VcpCapabilities, ReadsTheModel)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* model;
    };
    const Case cases[] = {
        {L"(prot(monitor)model(XY27)vcp(10))", L"XY27"},
        {L"vcp(02 04 10 14(05 06 08) DF)", L""},
        {L"(type(lcd)model(XY27", L"XY27"},
        {L"model()vcp(10)", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VcpCapabilities::parse(c.text).model, c.model) << c.text;
}

TEST(VcpCapabilities, HexValuesReadBackwardsSkippingOtherCharacters)
{
    struct Case {
        const wchar_t* token;
        int value;
    };
    const Case cases[] = {{L"", 0}, {L"0x1A", 0x1A}, {L"1a", 0x1A}, {L"FF", 0xFF}, {L"1-2", 0x12},
                          {L"123456789", 0x23456789}, {L"FFFFFFFF", -1}, {L"zz", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(VcpCapabilities::hexValue(c.token), c.value) << c.token;
}

TEST(VcpCapabilities, ReadsRealMonitorsStrings)
{
    struct Case {
        const char* file;
        const wchar_t* model;
        size_t codes;
        Table sample; // some entries, as listed by the monitor
    };
    const Case cases[] = {
        {"16_P2414H.txt", L"P2414H", 30,
         {{0x02, {}}, {0x14, {5, 8, 0x0B, 0x0C}}, {0x60, {1, 3, 0x0F}}, {0xDF, {}}, {0xF1, {1}}, {0xFD, {}}}},
        {"08_W2413.txt", L"W2413", 27,
         {{0xCC, {2, 3, 4, 5, 6, 9, 0x0A, 0x0D, 0x12, 0x14, 0x1E}}, {0x60, {1, 3, 0x11}}, {0x8D, {}}}},
        // Lower-case hexadecimal, and lists that end in a blank.
        {"12_s3219d.txt", L"s3219d", 31,
         {{0x14, {5, 8, 0x0B, 0x0C}}, {0x60, {0x0F, 0x11, 0x12}}, {0xF0, {0x0C}}, {0xFD, {}}}},
        // No "model(": the model name stands bare in the string.
        {"00_nomodel.txt", L"", 46, {{0x60, {0x11, 0x12, 0x0F, 0x10}}, {0xFE, {0, 1, 2}}, {0xFF, {}}}},
        {"24_T.txt", L"T", 27, {{0x04, {}}, {0xDB, {0, 4, 0xFE}}, {0xF6, {}}}},
    };
    for (const Case& c : cases) {
        const VcpCapabilities capabilities = parseReply(readTestData(c.file));
        EXPECT_EQ(capabilities.model, c.model) << c.file;
        EXPECT_EQ(capabilities.table.size(), c.codes) << c.file;
        EXPECT_TRUE(capabilities.isUsable()) << c.file;
        const Table table = tableOf(capabilities);
        for (const auto& [code, values] : c.sample) {
            const auto found = table.find(code);
            ASSERT_NE(found, table.end()) << c.file << " code " << code;
            EXPECT_EQ(found->second, values) << c.file << " code " << code;
        }
    }
}

TEST(CapabilitiesReply, ConvertsAtMostTheReportedLength)
{
    // The reply fills the buffer exactly, without a terminating zero; what lies beyond belongs
    // to someone else.
    const BYTE memory[] = {'v', 'c', 'p', '(', '1', '0', ')', 'X', 'Y', 0};
    EXPECT_EQ(VMK::capabilitiesReplyText(memory, 7), L"vcp(10)");

    struct Case {
        std::vector<BYTE> reply;
        std::wstring text;
    };
    const Case cases[] = {
        {{'a', 'b', 0, 'c'}, L"ab"},
        {{}, L""},
        {{0, 'a'}, L""},
        {{'m', 0xE9, 0xFF}, L"m\u00e9\u00ff"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VMK::capabilitiesReplyText(c.reply.data(), static_cast<DWORD>(c.reply.size())), c.text);
    EXPECT_EQ(VMK::capabilitiesReplyText(nullptr, 10), L"");
}

TEST(CapabilitiesReply, AGarbledReplyIsNotUsable)
{
    const std::string garbled[] = {"", std::string("\0\0\0", 3), "\xff\xfe\x80garbage", "(prot(monitor)vcp(",
                                   "(prot(monitor)type(lcd)model(X))"};
    for (const std::string& reply : garbled)
        EXPECT_FALSE(parseReply(reply).isUsable()) << reply;
    EXPECT_TRUE(parseReply("(vcp(10))").isUsable());
}

} // namespace
