// The bytes the bridge driver exchanges with the bridge service: request headers, the bridge
// count, the identity reply and which bridge serves which monitor.
#include <BridgeProtocol.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

TEST(BridgeProtocolTest, RequestsCarryTheirLittleEndianHeader)
{
    const unsigned char getVersion[] = {0x51, 0x82, 0x01, 0xDF, 0x63};
    EXPECT_EQ(BridgeWriteRequest(3, getVersion, 5),
              (Bytes{0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0x51, 0x82, 0x01, 0xDF, 0x63}));
    EXPECT_EQ(BridgeReadRequest(2, 300, 0x6F), (Bytes{0x6F, 0, 0, 0, 2, 0, 0, 0, 0x2C, 0x01, 0, 0, 0, 0, 0, 0}));
}

TEST(BridgeProtocolTest, TheBridgeCountIsADecimalFromZeroToEight)
{
    struct Case {
        std::string reply;
        int count;
    };
    const Case cases[] = {{"3", 3}, {"0", 0}, {"8", 8}, {"9", 0}, {"abc", 0}, {"", 0}, {"-1", 0}, {"3x", 0},
                          {"08", 8}, {"100", 0}};
    for (const Case& c : cases) {
        char buffer[128] = {};
        c.reply.copy(buffer, c.reply.size());
        EXPECT_EQ(ParseBridgeCount(buffer, DWORD(c.reply.size())), c.count) << c.reply;
    }
}

// A Table Read reply as a monitor frames it: 6E, 0x80 | length, E4, offset, text, checksum.
Bytes tableReply(const std::string& text)
{
    Bytes frame{0x6E, 0x00, 0xE4, 0x00, 0x00};
    for (const char c : text)
        frame.push_back(static_cast<unsigned char>(c));
    frame[1] = static_cast<unsigned char>(0x80 | (frame.size() - 2));
    unsigned char check = 0x50;
    for (unsigned char b : frame)
        check ^= b;
    frame.push_back(check);
    frame.resize(kTableReadReplyMax, 0x00);
    return frame;
}

TEST(BridgeProtocolTest, TheIdentityComesOnlyFromAWellFormedTableReadReply)
{
    std::string identity;
    EXPECT_TRUE(ReadBridgeIdentity(tableReply("CZK9070399").data(), kTableReadReplyMax, identity));
    EXPECT_EQ(identity, "CZK9070399");
    // At most eleven characters count.
    EXPECT_TRUE(ReadBridgeIdentity(tableReply("ABCDEFGHIJKLMN").data(), kTableReadReplyMax, identity));
    EXPECT_EQ(identity, "ABCDEFGHIJK");

    Bytes corrupted = tableReply("CZK9070399");
    corrupted[7] ^= 0x01;
    Bytes nullMessage{0x6E, 0x80, 0xBE};
    Bytes wrongOpcode = tableReply("CZK9070399");
    wrongOpcode[2] = 0x02;
    Bytes silent(kTableReadReplyMax, 0x00);
    for (const Bytes* reply : {&corrupted, &nullMessage, &wrongOpcode, &silent}) {
        EXPECT_FALSE(ReadBridgeIdentity(reply->data(), DWORD(reply->size()), identity));
        EXPECT_EQ(identity, "");
    }
    // A reply cut before its checksum, and one whose text is empty.
    EXPECT_FALSE(ReadBridgeIdentity(tableReply("CZK9070399").data(), 15, identity));
    EXPECT_FALSE(ReadBridgeIdentity(tableReply("").data(), kTableReadReplyMax, identity));
}

TEST(BridgeProtocolTest, ABridgeServesTheMonitorWhoseSerialItsIdentityBegins)
{
    EXPECT_TRUE(BridgeServesSerial("CZK9070399", "CZK9070399"));
    EXPECT_TRUE(BridgeServesSerial("CZK90703991", "CZK9070399123"));
    EXPECT_TRUE(BridgeServesSerial("CZK90703991", "CZK907"));
    EXPECT_FALSE(BridgeServesSerial("CZK9070399", "CZK9070400"));
    // A monitor without a serial, or a bridge without an identity, matches nothing.
    EXPECT_FALSE(BridgeServesSerial("CZK9070399", ""));
    EXPECT_FALSE(BridgeServesSerial("", "CZK9070399"));
}

TEST(BridgeProtocolTest, FourHpModelsAreBridgeMonitors)
{
    for (const char* model : {"HWP26F2", "hwp26f3", "HWP26F4", "HWP26F5"})
        EXPECT_TRUE(IsBridgeMonitorModel(model)) << model;
    for (const char* model : {"HWP26F1", "HWP26F6", "HWP26FC", "", "HWP26F"})
        EXPECT_FALSE(IsBridgeMonitorModel(model)) << model;
}

} // namespace
