// Texts the SDK reads from EDIDs (PnP id, serial text), over real monitors' EDIDs, and its
// hexadecimal text parser.
#include "support/TestEdids.h"

#include <EdidText.h>
#include <SdkText.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// Reads the PnP id into a zeroed 16-byte buffer and expects the call to report success with 1. The
// buffer is large enough for the seven characters and the terminator.
std::string pnpId(const unsigned char* edid)
{
    char text[16] = {};
    EXPECT_EQ(GetPnPIdFromEdid(edid, text, sizeof text), 1);
    return text;
}

std::string serialText(const unsigned char* edid)
{
    char text[32] = {};
    return GetMonitorNameFromEdid(edid, text, sizeof text) ? text : "<none>";
}

TEST(EdidTextTest, RealMonitorsGiveTheirPnpIdNameAndSerial)
{
    struct Case {
        const char* file;
        const char* pnpId;
        const char* name;
        const char* serial;
    };
    const Case cases[] = {
        {"021_Dell_DEL40EE", "DEL40EE", "DELL S2817Q", "J42MC774133I"},
        {"055_AOC_AOC2270", "AOC2270", "2270W", "ANWG71A000322"},
        {"008_Acer_ACR054F", "ACR054F", "Acer X34 P", "#ASNR43drY9Dd"},
        {"048_Iiyama_IVM482C", "IVM482C", "PLE1900", "0577372003359"}, // 13 characters, no line feed
        {"026_BOE_BOE07E7", "BOE07E7", "BOE LCD      ", "<none>"},    // a name padded with blanks
        {"011_LG_Display_LGD0540", "LGD0540", "<none>", "<none>"},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> edid = test::edidBytes(c.file);
        EXPECT_EQ(pnpId(edid.data()), c.pnpId) << c.file;
        EXPECT_EQ(EdidDescriptorText(edid.data(), kEdidMonitorNameTag).value_or("<none>"), c.name) << c.file;
        EXPECT_EQ(serialText(edid.data()), c.serial) << c.file;
    }
}

TEST(EdidTextTest, BuiltEdidsAndShortBuffers)
{
    std::array<unsigned char, 128> edid{};
    // Bytes 8 and 9 hold 0x0443, which is three 5-bit letters 1, 2 and 3, giving "ABC". Bytes 10
    // and 11 hold the product code 0x1234 low byte first, which appears as four hex digits.
    edid[8] = 0x04;
    edid[9] = 0x43;
    edid[10] = 0x34;
    edid[11] = 0x12;
    EXPECT_EQ(pnpId(edid.data()), "ABC1234");
    EXPECT_EQ(serialText(edid.data()), "<none>");

    // The serial descriptor in the third place, after one whose byte 4 is not 0.
    const unsigned char notText[] = {0, 0, 0, 0xFF, 1, 'X', 'X'};
    // Offset 72 is the second 18-byte descriptor; the descriptors start at 54, 72, 90 and 108.
    std::copy(std::begin(notText), std::end(notText), edid.begin() + 72);
    // The text stops at the line feed, so the trailing blanks never reach the result.
    const unsigned char serial[] = {0, 0, 0, 0xFF, 0, 'A', '1', 'B', '2', 'C', '3', '\n', ' ', ' '};
    std::copy(std::begin(serial), std::end(serial), edid.begin() + 90);
    EXPECT_EQ(serialText(edid.data()), "A1B2C3");

    // A 4-byte buffer takes three characters and the terminator, and the call still reports that a
    // serial exists.
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_TRUE(GetMonitorNameFromEdid(edid.data(), small, sizeof small));
    EXPECT_STREQ(small, "A1B");
    // With no buffer, the call only answers whether a serial descriptor is present.
    EXPECT_TRUE(GetMonitorNameFromEdid(edid.data(), nullptr, 0));
    char pnp[5];
    // Five bytes hold four id characters and the terminator, so the seven-character id is cut to
    // "ABC1".
    GetPnPIdFromEdid(edid.data(), pnp, sizeof pnp);
    EXPECT_STREQ(pnp, "ABC1");
}

// "123456789" gives 0x12345678, so reading stops after eight digits instead of shifting the ninth
// in. "G1" and "12 34" show that the first character that is not a digit ends the number.
TEST(SdkTextTest, ParseHexTextReadsDigitsUntilTheFirstOther)
{
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"2.2", 0x2E2}, // '.' is among '*' to '?' and counts as its low four bits
        {"0201", 0x201}, {"G1", 0},         {"ff", 0xFF},       {"1A2b", 0x1A2B},
        {"", 0},         {"123456789", 0x12345678}, {"7FFFFFFF", 0x7FFFFFFF}, {"12 34", 0x12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseHexText(c.text), c.value) << c.text;
    EXPECT_EQ(ParseHexText(nullptr), 0);

    char text[] = "NVIDIA GeForce";
    // ToLower changes the buffer in place.
    ToLower(text);
    EXPECT_STREQ(text, "nvidia geforce");
}

} // namespace
