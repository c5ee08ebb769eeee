// The faults a test can switch on in a monitor's DDC/CI side.
#include "TestHost.h"
#include "support/MachineTest.h"

#include <pugixml.hpp>

namespace {

using test::Bytes;

constexpr const char* kMonitor = R"(<ddcci>
  <capabilities>(prot(monitor)type(lcd)vcp(10 12))</capabilities>
  <vcp code="10" max="100" current="75"/>
</ddcci>)";

class FaultsTest : public test::MachineTest {
protected:
    // Members are built in declaration order, so bus exists before host is given it; bus and
    // responder share the test's clock, and the responder answers only once attached at its
    // address.
    FaultsTest() : bus(clock()), responder(clock(), describe()), host(bus)
    {
        bus.attach(sim::DdcCiResponder::kAddress, &responder);
    }

    static sim::DdcCiDescription describe()
    {
        pugi::xml_document document;
        document.load_string(kMonitor);
        return sim::DdcCiDescription::parse(document.document_element());
    }

    // Get VCP for code 0x10, read after 40 ms as an 11-byte frame.
    std::optional<Bytes> getBrightness() { return host.request({0x01, 0x10}, 40, 11); }
    std::optional<Bytes> capabilitiesAt(uint16_t offset)
    {
        // Offset goes high byte first: 0x20 is sent as {0xF3, 0x00, 0x20}; 50 ms wait, 38 bytes
        // read.
        return host.request({0xF3, static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset)}, 50, 38);
    }

    // The healthy brightness reply from kMonitor: maximum 0x64 (100), current 0x4B (75).
    const Bytes good = test::displayFrame({0x02, 0x00, 0x10, 0x00, 0x00, 0x64, 0x00, 0x4B});
    sim::I2cBus bus;
    sim::DdcCiResponder responder;
    test::TestHost host;
};

TEST_F(FaultsTest, EachCountedFaultSpoilsTheNextRepliesThenStops)
{
    struct Case {
        const char* name;
        int sim::DdcCiFaults::*fault;
        std::optional<Bytes> spoiled;
    };
    Bytes badChecksum = good;
    // Flipping every bit of the last byte breaks only the checksum.
    badChecksum.back() ^= 0xFF;
    // Same values, but the echoed code is 0x11 instead of the requested 0x10.
    Bytes wrongEcho = test::displayFrame({0x02, 0x00, 0x11, 0x00, 0x00, 0x64, 0x00, 0x4B});
    Bytes oversized = good;
    oversized[1] = 0xFF;
    // The checksum is recomputed over the changed frame, so the length byte is its only fault.
    oversized.back() = test::xorOf(0x50, Bytes(oversized.begin(), oversized.end() - 1));
    Bytes null = test::kNullMessage;
    // Padded with zeros to the 11 bytes getBrightness reads.
    null.resize(11, 0x00);
    const Case cases[] = {
        {"bad checksum", &sim::DdcCiFaults::badChecksum, badChecksum},
        {"null replies", &sim::DdcCiFaults::nullReplies, null},
        {"no reply", &sim::DdcCiFaults::noReply, std::nullopt},
        {"wrong echo", &sim::DdcCiFaults::wrongEcho, wrongEcho},
        {"oversized length", &sim::DdcCiFaults::oversizedLength, oversized},
    };
    for (const Case& c : cases) {
        sim::DdcCiFaults faults;
        // Two spoiled replies, then the third must be good again, so the count runs out.
        faults.*c.fault = 2;
        responder.setFaults(faults);
        EXPECT_EQ(getBrightness(), c.spoiled) << c.name;
        EXPECT_EQ(getBrightness(), c.spoiled) << c.name;
        EXPECT_EQ(getBrightness(), good) << c.name;
    }
}

TEST_F(FaultsTest, AFaultSetToAlwaysLastsUntilSwitchedOff)
{
    sim::DdcCiFaults faults;
    faults.noReply = sim::DdcCiFaults::kAlways;
    responder.setFaults(faults);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(getBrightness());
    // Even a bare read is not answered while the fault lasts.
    EXPECT_FALSE(host.read(3));
    responder.setFaults({});
    EXPECT_EQ(getBrightness(), good);
}

TEST_F(FaultsTest, AWrongEchoOfACapabilitiesSegmentNamesAnotherOffset)
{
    sim::DdcCiFaults faults;
    faults.wrongEcho = 1;
    responder.setFaults(faults);
    const auto reply = capabilitiesAt(0x20);
    ASSERT_TRUE(reply);
    // Byte 4 is the offset's low byte: 0x20 comes back as 0x21.
    EXPECT_EQ((*reply)[4], 0x21);
}

TEST_F(FaultsTest, AnEndlessCapabilitiesStringNeverEndsAndATruncatedOneEndsEarly)
{
    const std::string text = responder.capabilities();
    sim::DdcCiFaults faults;
    faults.endlessCapabilities = true;
    responder.setFaults(faults);
    // Twenty full segments: offsets 0, 32, up to 608, wrapping round the text.
    for (uint16_t offset = 0; offset < 32 * 20; offset += 32) {
        const auto reply = capabilitiesAt(offset);
        ASSERT_TRUE(reply);
        // 0x80 | 35 is three header bytes plus 32 text bytes.
        ASSERT_EQ((*reply)[1], 0x80 | 35) << "offset " << offset;
        EXPECT_EQ((*reply)[5], static_cast<uint8_t>(text[offset % text.size()]));
    }

    faults = {};
    faults.capabilitiesTruncatedAt = 20;
    responder.setFaults(faults);
    auto reply = capabilitiesAt(0);
    ASSERT_TRUE(reply);
    // Cut at 20: the first segment holds 20 text bytes, and the next is empty.
    EXPECT_EQ((*reply)[1], 0x80 | 23);
    EXPECT_EQ(std::string(reply->begin() + 5, reply->begin() + 25), text.substr(0, 20));
    reply = capabilitiesAt(20);
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)[1], 0x80 | 3);
}

} // namespace
