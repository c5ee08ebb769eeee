// The DDC channel's reading of capabilities strings: the VCP codes with their value lists and
// the model, from made-up strings and from real monitors' replies.
#include <CapabilitiesReply.h>
#include <VcpCapabilities.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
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
        // A blank before "(": the list still belongs to the code before it.
        {L"vcp(02 14 (05 06) DF)", {{0x02, {}}, {0x14, {5, 6}}, {0xDF, {}}}},
        {L"vcp(60( 11 12) DF)", {{0x60, {0x11, 0x12}}, {0xDF, {}}}},
        // A blank before ")" ends the list without adding a value.
        {L"vcp(14(05 08 ) DF)", {{0x14, {5, 8}}, {0xDF, {}}}},
        {L"vcp(14() DF)", {{0x14, {}}, {0xDF, {}}}},
        // Unterminated: what a blank or a bracket has not completed is not listed.
        {L"vcp(02 04 10", {{0x02, {}}, {0x04, {}}}},
        {L"vcp(02 14(05 06", {{0x02, {}}}},
        // Code 0 is never listed; a character that is not a hexadecimal digit ends a number.
        {L"vcp(00 0x1A 1G 10", {{0x1A, {}}, {0x01, {}}}},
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

// What real monitors send beyond the plain form: lists inside value lists, hexadecimal without
// blanks, a "vcp(" whose ")" is missing, and either case. Codes and values are one byte each.
TEST(VcpCapabilities, ReadsWhatRealMonitorsSendAsTheGrammarMeansIt)
{
    struct Case {
        const wchar_t* text;
        Table table;
    };
    const Case cases[] = {
        // A list inside a value list belongs to the value before it: its ")" closes only
        // itself and its values are neither values of the code nor codes.
        {L"vcp(02 DC(00(01 02) 01 02 03) 10 DF)", {{0x02, {}}, {0xDC, {0, 1, 2, 3}}, {0x10, {}}, {0xDF, {}}}},
        {L"vcp(10 E0(02(00 01)) DF)", {{0x10, {}}, {0xE0, {0x02}}, {0xDF, {}}}},
        {L"vcp(14(05 06(01(0A 0B) 02) 08) DF)", {{0x14, {5, 6, 8}}, {0xDF, {}}}},
        // Hexadecimal written without blanks is read two digits at a time, in codes and values;
        // a value list belongs to the last code of the run before it.
        {L"vcp(02041012DF)", {{0x02, {}}, {0x04, {}}, {0x10, {}}, {0x12, {}}, {0xDF, {}}}},
        {L"vcp(10 9EB0 DF)", {{0x10, {}}, {0x9E, {}}, {0xB0, {}}, {0xDF, {}}}},
        {L"vcp(10121314)", {{0x10, {}}, {0x12, {}}, {0x13, {}}, {0x14, {}}}},
        {L"vcp(0203(10 00)0405080B0C101214(05 07 08 0B) 16181A5260(03 04)DF)",
         {{0x02, {}}, {0x03, {0x10, 0}}, {0x04, {}}, {0x05, {}}, {0x08, {}}, {0x0B, {}}, {0x0C, {}}, {0x10, {}},
          {0x12, {}}, {0x14, {5, 7, 8, 0x0B}}, {0x16, {}}, {0x18, {}}, {0x1A, {}}, {0x52, {}}, {0x60, {3, 4}},
          {0xDF, {}}}},
        {L"vcp(14(050708) 60(0F1112) DF)", {{0x14, {5, 7, 8}}, {0x60, {0x0F, 0x11, 0x12}}, {0xDF, {}}}},
        // A lone digit is a byte of its own.
        {L"vcp(14(5 6 B) DF)", {{0x14, {5, 6, 0x0B}}, {0xDF, {}}}},
        // The ")" of "vcp(" is missing: the next segment's name ends the list, whatever
        // hexadecimal letters the name holds.
        {L"(prot(monitor)type(lcd)vcp(02 04 10 DF mccs_ver(2.1)mswhql(1))",
         {{0x02, {}}, {0x04, {}}, {0x10, {}}, {0xDF, {}}}},
        {L"vcp(10 12 DFmccs_ver(2.1)", {{0x10, {}}, {0x12, {}}, {0xDF, {}}}},
        {L"vcp(10 14(05 06)type(lcd)model(X)", {{0x10, {}}, {0x14, {5, 6}}}},
        {L"vcp(10 12 asset_eep(40)cmds(01 02)", {{0x10, {}}, {0x12, {}}}},
        {L"vcp(10 12 DFasset_eep(40)", {{0x10, {}}, {0x12, {}}, {0xDF, {}}}},
        // Upper and lower case, in the hexadecimal digits and in the segment names.
        {L"vcp(dF 1a(0b 0C) Ff)", {{0xDF, {}}, {0x1A, {0x0B, 0x0C}}, {0xFF, {}}}},
        {L"(prot(monitor)VCP(10 DF)MCCS_VER(2.2))", {{0x10, {}}, {0xDF, {}}}},
        {L"(prot(monitor)Vcp(10 12 DF Mccs_Ver(2.2))", {{0x10, {}}, {0x12, {}}, {0xDF, {}}}},
    };
    for (const Case& c : cases) {
        const VcpCapabilities capabilities = VcpCapabilities::parse(c.text);
        EXPECT_EQ(tableOf(capabilities), c.table) << c.text;
        for (const auto& [code, entry] : capabilities.table) {
            EXPECT_GE(code, 0x00) << c.text;
            EXPECT_LE(code, 0xFF) << c.text;
        }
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
        // A model holding a "(" ends at the first ")"; one that does not close may be cut.
        {L"(prot(monitor)model(W2413(HDMI)vcp(10))", L"W2413(HDMI"},
        {L"(type(lcd)model(XY27", L""},
        {L"model()vcp(10)", L""},
        {L"(prot(monitor)Model(XY27)vcp(10))", L"XY27"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VcpCapabilities::parse(c.text).model, c.model) << c.text;
}

TEST(VcpCapabilities, ReadsTheMccsVersionItNames)
{
    struct Case {
        const wchar_t* text;
        int version;
    };
    const Case cases[] = {
        {L"(vcp(10 DF)mccs_ver(2.1))", 0x0201},
        {L"(vcp(10)MCCS_VER(2.2)mswhql(1))", 0x0202},
        {L"(vcp(10)mccs_ver(02.02))", 0x0202},
        {L"(vcp(10)mccs_ver(3.0)", 0x0300},
        {L"(vcp(10)mccs_ver(3))", 0x0300},
        // None, none that reads, and none of a version this program knows: 0.
        {L"(vcp(10))", 0},
        {L"(vcp(10)mccs_ver())", 0},
        {L"(vcp(10)mccs_ver(2.x))", 0},
        {L"(vcp(10)mccs_ver(4.0))", 0},
        {L"(vcp(10)mccs_ver(2.1000))", 0},
        {L"(vcp(10)mccs_ver(1.256))", 0}, // no minor version past 255 carries into the major one
    };
    for (const Case& c : cases)
        EXPECT_EQ(VcpCapabilities::parse(c.text).mccsVersion, c.version) << c.text;
}

// "02 04 10" -> {0x02, 0x04, 0x10}.
std::set<int> codesOf(const std::string& hex)
{
    std::set<int> codes;
    std::istringstream words(hex);
    for (std::string word; words >> word;)
        codes.insert(std::stoi(word, nullptr, 16));
    return codes;
}

std::set<int> codesOf(const VcpCapabilities& capabilities)
{
    std::set<int> codes;
    for (const auto& [code, entry] : capabilities.table)
        codes.insert(code);
    return codes;
}

TEST(VcpCapabilities, ReadsRealMonitorsStrings)
{
    struct Case {
        const char* file;
        const wchar_t* model;
        const char* codes; // every code the monitor lists
        Table sample;      // some entries with their values, as listed by the monitor
    };
    const Case cases[] = {
        {"16_P2414H.txt", L"P2414H",
         "02 04 05 08 10 12 14 16 18 1A 52 60 AA AC AE B2 B6 C6 C8 C9 D6 DC DF E0 E1 E2 F0 F1 F2 FD",
         {{0x02, {}}, {0x14, {5, 8, 0x0B, 0x0C}}, {0x60, {1, 3, 0x0F}}, {0xDF, {}}, {0xF1, {1}}, {0xFD, {}}}},
        {"08_W2413.txt", L"W2413", "02 04 05 08 0B 0C 10 12 14 16 18 1A 52 60 62 8D AC AE B2 B6 C0 C6 C8 C9 CC D6 DF",
         {{0xCC, {2, 3, 4, 5, 6, 9, 0x0A, 0x0D, 0x12, 0x14, 0x1E}}, {0x60, {1, 3, 0x11}}, {0x8D, {}}}},
        // Lower-case hexadecimal, and lists that end in a blank.
        {"12_s3219d.txt", L"s3219d",
         "02 04 05 08 10 12 14 16 18 1A 52 60 62 AC AE B2 B6 C6 C8 C9 CC D6 DC DF E0 E1 E2 F0 F1 F2 FD",
         {{0x14, {5, 8, 0x0B, 0x0C}}, {0x60, {0x0F, 0x11, 0x12}}, {0xDC, {0, 3, 5}}, {0xF0, {0x0C}}, {0xFD, {}}}},
        // Codes and values run together without blanks.
        {"04_25UM65.txt", L"25UM65",
         "02 03 04 05 08 0B 0C 10 12 14 16 18 1A 52 60 6C 6E 70 87 AC AE B6 C0 C6 C8 C9 D6 DF E4 E5 E6 E7 E8 E9 EA "
         "EB ED EE FE FF",
         {{0x03, {0x10, 0}}, {0x14, {5, 7, 8, 0x0B}}, {0x60, {3, 4}}, {0xED, {0, 0x10, 0x20, 0x40}}, {0xFF, {}}}},
        // No "model(": the model name stands bare in the string.
        {"00_nomodel.txt", L"",
         "02 04 05 08 10 12 14 15 16 18 1A 4D 4E 4F 52 60 62 8D AC AE B2 B6 C0 C6 C8 C9 D6 DF E4 E5 E6 E7 E8 E9 EA "
         "EB EF F4 F5 F6 F7 F8 F9 FD FE FF",
         {{0x60, {0x11, 0x12, 0x0F, 0x10}}, {0xFE, {0, 1, 2}}, {0xFF, {}}}},
        {"20_nomodel.txt", L"",
         "02 04 05 08 10 12 14 15 16 18 1A 4D 4E 4F 52 60 62 8D AC AE B2 B6 C0 C6 C8 C9 D6 DF F4 F5 F6 F7 F8 F9 FD "
         "FE FF",
         {{0x15, {1, 7, 8, 9, 0x10, 0x11, 0x13, 0x14, 0x28, 0x29, 0x32, 0x48}}, {0xF5, {0, 1, 2, 3, 4}}}},
        // "vcp(" after "mccs_ver(", inside a doubled outer bracket.
        {"24_T.txt", L"T", "04 05 08 10 12 14 16 18 1A 60 87 B0 B6 C6 C8 C9 D6 DB DC DF E8 E9 EA F0 F2 F3 F6",
         {{0x04, {}}, {0xDB, {0, 4, 0xFE}}, {0xDC, {1, 2, 3, 4, 5, 6, 0xF0, 0xF2}}, {0xF6, {}}}},
    };
    for (const Case& c : cases) {
        const VcpCapabilities capabilities = parseReply(readTestData(c.file));
        EXPECT_EQ(capabilities.model, c.model) << c.file;
        EXPECT_EQ(codesOf(capabilities), codesOf(c.codes)) << c.file;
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
