// Whether a capabilities string came whole, the one rule of every reader: its VCP list closes,
// whatever the parentheses around it and after it do.
#include <CapabilitiesClosure.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using Closure = CapabilitiesClosure;

TEST(CapabilitiesClosure, AStringIsWholeOnceItsVcpListClosesAndBalancedOnceEveryParenthesisDoes)
{
    struct Case {
        std::string text;
        Closure closure;
    };
    const Case cases[] = {
        // Cut short, or no list at all: a slow monitor's first 32-byte segment taken for the
        // whole string, a list or a value list that stops, a list with no ")" and nothing after.
        {"(prot(monitor)type(LCD)model(HAB", Closure::CutShort},
        {"(prot(monitor)type(lcd)model(W2413)vcp(02 04 10 12", Closure::CutShort},
        {"(prot(monitor)vcp(02 14(05 06", Closure::CutShort},
        {"(prot(monitor)vcp(10 DC(00(01 02) 01)", Closure::CutShort},
        {"(prot(monitor)type(lcd)model(X))", Closure::CutShort},
        {"(prot(monitor)vcpname(10(Brightness)))", Closure::CutShort},
        {"", Closure::CutShort},
        // A code before "(" opens its value list, and inside a value list a name's "(" opens one
        // more: neither closes the VCP list.
        {"vcp(10 DF(", Closure::CutShort},
        {"vcp(14(05 name(1) 06)", Closure::CutShort},
        // The list closes; a parenthesis around it or after it is still open: the outer ")" left
        // out, a model holding its own "(", a stray "(" after the last segment, text cut after
        // the list, a list whose ")" is missing and which the next segment's name ends.
        {"(prot(monitor)type(lcd)model(W2413)vcp(10 12)", Closure::ListClosed},
        {"(prot(monitor)model(W2413(HDMI)vcp(10 12 60(01 03))mccs_ver(2.0))", Closure::ListClosed},
        {"(prot(monitor)vcp(10 12)mccs_ver(2.1))(", Closure::ListClosed},
        {"(vcp(10 12)model(AB", Closure::ListClosed},
        {"(vcp(10 12 DF mccs_ver(2.1)mswhql(1))", Closure::ListClosed},
        {"vcp(10 12 DFmccs_ver(2.1)", Closure::ListClosed},
        // Every parenthesis closes: either case, without an outer pair, with a stray ")", with a
        // list inside a value list, and with a 0xFF byte after the string.
        {"(prot(monitor)type(lcd)model(W2413)vcp(10 12 14(05 06))mccs_ver(2.0))", Closure::Balanced},
        {"VCP(10 12 ) mccs_ver(2.0)", Closure::Balanced},
        {"(Vcp(10))", Closure::Balanced},
        {"(vcp(10)))", Closure::Balanced},
        {"(vcp(10 DC(00(01 02) 01) DF))", Closure::Balanced},
        {"(vcp(10 12))\xff", Closure::Balanced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CapabilitiesClosureOf(c.text), c.closure);
        // The plug-in's text has a character for each byte.
        const std::wstring wide(reinterpret_cast<const unsigned char*>(c.text.data()),
                                reinterpret_cast<const unsigned char*>(c.text.data()) + c.text.size());
        EXPECT_EQ(CapabilitiesClosureOf(wide), c.closure);
        EXPECT_EQ(IsWholeCapabilities(c.text), c.closure != Closure::CutShort);
    }
}

TEST(CapabilitiesClosure, RealMonitorsStringsAreWhole)
{
    size_t strings = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(MONOVUE_TEST_DATA) + "/caps")) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        EXPECT_TRUE(IsWholeCapabilities(text)) << entry.path();
        ++strings;
    }
    EXPECT_GE(strings, 7u);
}

} // namespace
