// The Intel CUI DDC/CI driver against habits of real CUI servers: a server that writes as many
// possible values as the request names, one whose raw reads answer a whole block whatever size
// was asked, and the width its MCCS calls give the values of the codes that need three bytes.
#include "IntelTestMachine.h"

#include <vendors/IntelDDCDriver.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kDellPort = 0x10001;

// An input-source list of twenty values, more than the fifteen a possible-values record holds.
std::string twentyInputs()
{
    std::string values;
    for (int v = 1; v <= 20; ++v) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X ", v);
        values += hex;
    }
    values.pop_back();
    return R"(<vcp code="60" kind="non-continuous" max="0x14" current="0x01" values=")" + values + R"("/>)";
}

class IntelTrustingServerTest : public test::IntelTestMachine {
protected:
    IntelTrustingServerTest()
        : IntelTestMachine({.rawI2c = false, .cuiAttributes = R"(value-limit="trusted")", .dellFeatures = twentyInputs()})
    {
    }
};

TEST_F(IntelTrustingServerTest, APossibleValuesRequestAsksForNoMoreThanItsRecordHolds)
{
    CIntelDDCDriver driver;
    ASSERT_TRUE(driver.LoadLib());
    CIntelDisplay* dell = intelDisplay(kDellPort);
    ASSERT_EQ(driver.DetectDDC(dell), 1);
    ASSERT_EQ(driver.HasCapStringApi(), 1);
    std::vector<char> text(1025, 'x');
    ASSERT_EQ(driver.GetCapString(dell, text.data()), 1);
    EXPECT_STREQ(text.data(), "VCP(10() 12() 60(01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ) DF() ) mccs_ver(2.2)");
    EXPECT_EQ(cui().overrunBytes(), 0u) << "the server was told the record's room";
}

class IntelWholeBlockServerTest : public test::IntelTestMachine {
protected:
    // On stepped time: at fifty times real speed a busy host's stall is seconds of machine time
    // inside the detection's exchanges, and a loaded run once saw it fall back to the MCCS calls.
    IntelWholeBlockServerTest() : IntelTestMachine({.cuiAttributes = R"(i2c-read="whole-block")"})
    {
        clock().setStepped(true);
    }
};

TEST_F(IntelWholeBlockServerTest, ARawReplyStaysInsideTheCallersLengthAndTheRecord)
{
    CIntelDDCDriver driver;
    ASSERT_TRUE(driver.LoadLib());
    CIntelDisplay* dell = intelDisplay(kDellPort);
    ASSERT_EQ(driver.DetectDDC(dell), 1);
    ASSERT_EQ(driver.HasCapStringApi(), 0) << "raw I2C answered";
    const unsigned char getBrightness[] = {0x51, 0x82, 0x01, 0x10};
    // Source, length, Get VCP reply of 0x10: maximum 100, current 75.
    const Bytes expected = {0x6E, 0x88, 0x02, 0x00, 0x10, 0x00, 0x00, 100, 0x00, 75};

    // A caller with room for 12 bytes, while the server reports the 256 it read.
    ASSERT_TRUE(driver.SendCommand(dell, getBrightness, sizeof getBrightness));
    Sleep(50); // the monitor's time to prepare its reply
    Bytes small(200, 0xAA);
    small[0] = 0x6F;
    ASSERT_TRUE(driver.GetData(dell, small.data(), 12));
    EXPECT_EQ(Bytes(small.begin(), small.begin() + 10), expected);
    EXPECT_EQ(Bytes(small.begin() + 12, small.end()), Bytes(188, 0xAA)) << "nothing past the caller's length";

    // A caller with more room than the record's 131 data bytes gets those and zeros after them.
    ASSERT_TRUE(driver.SendCommand(dell, getBrightness, sizeof getBrightness));
    Sleep(50);
    Bytes large(200, 0xAA);
    large[0] = 0x6F;
    ASSERT_TRUE(driver.GetData(dell, large.data(), 150));
    EXPECT_EQ(Bytes(large.begin(), large.begin() + 10), expected);
    EXPECT_EQ(Bytes(large.begin() + 131, large.begin() + 150), Bytes(19, 0)) << "nothing from past the record";
    EXPECT_EQ(Bytes(large.begin() + 150, large.end()), Bytes(50, 0xAA));
}

class IntelWideValuesTest : public test::IntelTestMachine {
protected:
    IntelWideValuesTest()
        : IntelTestMachine({.rawI2c = false,
                            .dellFeatures = R"(<vcp code="AC" max="0xFFFF" current="0x7530"/>)"
                                            R"(<vcp code="C8" max="0xFFFF" current="0x0102"/>)"})
    {
    }
};

TEST_F(IntelWideValuesTest, TheTranslationReadsFrequencyAndControllerValuesThreeBytesWide)
{
    CIntelDDCDriver driver;
    ASSERT_TRUE(driver.LoadLib());
    CIntelDisplay* dell = intelDisplay(kDellPort);
    ASSERT_EQ(driver.DetectDDC(dell), 1);
    ASSERT_EQ(driver.HasCapStringApi(), 1);
    // Each set names its code's width before anything reads that code.
    const unsigned char setController[] = {0x51, 0x84, 0x03, 0xC8, 0x01, 0x02};
    ASSERT_TRUE(driver.SendCommand(dell, setController, sizeof setController));
    EXPECT_EQ(cui().mccsWidth(0xC8), 3u);
    const unsigned char setBrightness[] = {0x51, 0x84, 0x03, 0x10, 0x00, 75};
    ASSERT_TRUE(driver.SendCommand(dell, setBrightness, sizeof setBrightness));
    EXPECT_EQ(cui().mccsWidth(0x10), 2u);

    const struct {
        int code;
        std::uint32_t width;
        int current;
    } cases[] = {{0xAC, 3, 0x7530}, {0xC8, 3, 0x0102}, {0x10, 2, 75}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        int type = -1, maximum = -1, value = -1;
        ASSERT_TRUE(dell->GetVCP(c.code, &type, &maximum, &value));
        EXPECT_EQ(value, c.current);
        EXPECT_EQ(cui().mccsWidth(static_cast<std::uint32_t>(c.code)), c.width);
    }
}

} // namespace
