// The monitor's DDC/CI side alone: frames in, frames out, on its bus.
#include "TestHost.h"
#include "support/MachineTest.h"

#include <sim/ddcci/DdcCiMonitors.h>

#include <pugixml.hpp>

namespace {

using test::Bytes;
using test::kNullMessage;

constexpr const char* kMonitor = R"(<ddcci vcp-version="2.1">
  <capabilities>(prot(monitor)type(lcd)model(Tavo27)cmds(01 02 03 0C E3 F3)vcp(02 04 10 12 14(05 08 0B) 52 60(01 03 0F) AA DF)mccs_ver(2.1))</capabilities>
  <vcp code="02" kind="non-continuous" max="2" current="1" values="01 02"/>
  <vcp code="04" momentary="true" busy-ms="2000"/>
  <vcp code="10" max="100" current="75"/>
  <vcp code="12" max="100" current="50"/>
  <vcp code="14" kind="non-continuous" max="0x0B" current="0x05" values="05 08 0B"/>
  <vcp code="52" kind="non-continuous" max="0xFF" current="0" read-only="true"/>
  <vcp code="60" kind="non-continuous" max="0x0F" current="0x0F" values="01 03 0F" busy-ms="1500"/>
  <vcp code="AA" kind="non-continuous" max="4" current="1" read-only="true"/>
  <vcp code="73" kind="table" bytes="00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F 20 21"/>
</ddcci>)";

sim::DdcCiDescription describe(const char* xml)
{
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(xml));
    return sim::DdcCiDescription::parse(document.document_element());
}

class ResponderTest : public test::MachineTest {
protected:
    explicit ResponderTest(double speed = 1.0, const char* xml = kMonitor)
        : MachineTest(speed), bus(clock()), responder(clock(), describe(xml)), host(bus)
    {
        bus.attach(sim::DdcCiResponder::kAddress, &responder);
        // Stepped: machine time moves only while the test waits, so a host that is slow to run
        // the test between a request and its read cannot make the monitor's delays pass.
        clock().setStepped(true);
    }

    // Get VCP with the standard's wait; the reply's value bytes.
    std::optional<Bytes> getVcp(uint8_t code) { return host.request({0x01, code}, 40, 11); }
    uint16_t current(uint8_t code) { return responder.feature(code)->current; }

    sim::I2cBus bus;
    sim::DdcCiResponder responder;
    test::TestHost host;
};

TEST_F(ResponderTest, GetVcpOfBrightnessAnswersWithTheStandardsFrames)
{
    // The request for brightness and its reply (maximum 100, current 75), byte for byte.
    ASSERT_TRUE(host.sendRaw({0x51, 0x82, 0x01, 0x10, 0xAC}));
    Sleep(40);
    const auto reply = host.read(11);
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, (Bytes{0x6E, 0x88, 0x02, 0x00, 0x10, 0x00, 0x00, 0x64, 0x00, 0x4B, 0x8B}));
}

TEST_F(ResponderTest, RepliesArePaddedOrCutToTheLengthTheHostReads)
{
    const Bytes reply = test::displayFrame({0x02, 0x00, 0x10, 0x00, 0x00, 0x64, 0x00, 0x4B});
    Bytes padded = reply;
    padded.resize(20, 0x00);
    EXPECT_EQ(host.request({0x01, 0x10}, 40, 20), padded);
    EXPECT_EQ(host.request({0x01, 0x10}, 40, 6), Bytes(reply.begin(), reply.begin() + 6));
}

TEST_F(ResponderTest, AReadWithNothingToSayGivesTheNullMessageAndARepliesIsReadOnce)
{
    EXPECT_EQ(host.read(3), kNullMessage); // how a host finds that a display speaks DDC/CI
    ASSERT_TRUE(getVcp(0x10));
    EXPECT_EQ(host.read(3), kNullMessage);
}

TEST_F(ResponderTest, GetVcpReportsTypeAndUnsupportedCodes)
{
    EXPECT_EQ(getVcp(0xDF), test::displayFrame({0x02, 0x00, 0xDF, 0x00, 0xFF, 0xFF, 0x02, 0x01}));
    EXPECT_EQ(getVcp(0x04), test::displayFrame({0x02, 0x00, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(getVcp(0x16), test::displayFrame({0x02, 0x01, 0x16, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

TEST_F(ResponderTest, SetVcpChangesOnlyWhatTheMonitorTakes)
{
    struct Case {
        uint8_t code;
        uint16_t value;
        uint16_t expected;
    };
    const Case cases[] = {
        {0x10, 40, 40},     // continuous, in range
        {0x10, 101, 40},    // above the maximum: ignored
        {0x14, 0x08, 0x08}, // an allowed value
        {0x14, 0x06, 0x08}, // not among the values: ignored
        {0xAA, 2, 1},       // read-only
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(host.send({0x03, c.code, static_cast<uint8_t>(c.value >> 8), static_cast<uint8_t>(c.value)}));
        Sleep(50);
        EXPECT_EQ(current(c.code), c.expected) << "code " << int(c.code) << " value " << c.value;
    }
    // Set VCP has no reply, and the value reads back.
    EXPECT_EQ(host.read(3), kNullMessage);
    EXPECT_EQ(getVcp(0x10), test::displayFrame({0x02, 0x00, 0x10, 0x00, 0x00, 0x64, 0x00, 40}));
}

TEST_F(ResponderTest, SetVcpWorkedExampleAndSaveCurrentSettings)
{
    ASSERT_TRUE(host.sendRaw({0x51, 0x84, 0x03, 0x10, 0x00, 0x32, 0x9A}));
    Sleep(50);
    EXPECT_EQ(current(0x10), 50);
    ASSERT_TRUE(host.sendRaw({0x51, 0x81, 0x0C, 0xB2}));
    EXPECT_EQ(responder.saveCount(), 1);
    EXPECT_EQ(responder.savedValues().at(0x10), 50);
    EXPECT_EQ(responder.savedValues().count(0xAA), 0u); // read-only values are not settings
}

TEST_F(ResponderTest, MessagesThatAreNotWellFramedAreIgnored)
{
    const Bytes broken[] = {
        {0x51, 0x84, 0x03, 0x10, 0x00, 0x32, 0x9B}, // checksum
        {0x50, 0x84, 0x03, 0x10, 0x00, 0x32, 0x9B}, // source address
        {0x51, 0x85, 0x03, 0x10, 0x00, 0x32, 0x9D}, // length byte
        {0x51, 0x04, 0x03, 0x10, 0x00, 0x32, 0x1A}, // no length flag
        {0x51},
    };
    Bytes paddedNull = kNullMessage;
    paddedNull.resize(11, 0x00);
    for (const Bytes& bytes : broken) {
        EXPECT_TRUE(host.sendRaw(bytes));
        EXPECT_EQ(host.read(11), paddedNull);
    }
    EXPECT_EQ(current(0x10), 75);
}

TEST_F(ResponderTest, CapabilitiesComeInSegmentsOfUpTo32BytesEndingEmpty)
{
    const std::string& text = responder.capabilities();
    // The first segment, byte for byte: the request for offset 0 and its reply.
    ASSERT_TRUE(host.sendRaw({0x51, 0x83, 0xF3, 0x00, 0x00, 0x4F}));
    Sleep(50);
    Bytes expected{0xE3, 0x00, 0x00};
    expected.insert(expected.end(), text.begin(), text.begin() + 32);
    EXPECT_EQ(host.read(38), test::displayFrame(expected));

    std::string assembled;
    for (int segment = 0; segment < 100; ++segment) {
        const auto offset = static_cast<uint16_t>(assembled.size());
        const auto reply = host.request({0xF3, static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset)}, 50, 38);
        ASSERT_TRUE(reply);
        const size_t length = (*reply)[1] & 0x7F;
        ASSERT_GE(length, 3u);
        ASSERT_LE(length, 35u);
        EXPECT_EQ((*reply)[2], 0xE3);
        EXPECT_EQ(((*reply)[3] << 8) | (*reply)[4], offset);
        if (length == 3)
            break;
        assembled.append(reply->begin() + 5, reply->begin() + 2 + static_cast<ptrdiff_t>(length));
    }
    EXPECT_EQ(assembled, text);
}

TEST_F(ResponderTest, TableReadGivesTheTableInSegments)
{
    Bytes first{0xE4, 0x00, 0x00};
    for (uint8_t i = 0; i < 32; ++i)
        first.push_back(i);
    EXPECT_EQ(host.request({0xE2, 0x73, 0x00, 0x00}, 50, 38), test::displayFrame(first));
    EXPECT_EQ(host.request({0xE2, 0x73, 0x00, 0x20}, 50, 8), test::displayFrame({0xE4, 0x00, 0x20, 0x20, 0x21}));
    EXPECT_EQ(host.request({0xE2, 0x73, 0x00, 0x22}, 50, 6), test::displayFrame({0xE4, 0x00, 0x22}));
}

TEST_F(ResponderTest, AHostThatReadsTooSoonGetsNothingAndTheReplyWaits)
{
    ASSERT_TRUE(host.send({0x01, 0x10}));
    EXPECT_FALSE(host.read(11));
    Sleep(40);
    EXPECT_TRUE(host.read(11));

    const auto log = bus.log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_FALSE(log[1].acknowledged);
    EXPECT_LT(log[1].timeUs - log[0].timeUs, 40000u);
    EXPECT_TRUE(log[2].acknowledged);
    EXPECT_GE(log[2].timeUs - log[0].timeUs, 40000u);
}

TEST_F(ResponderTest, AMessageSentBeforeTheLastOneIsDoneIsNotAcknowledged)
{
    ASSERT_TRUE(host.send({0x03, 0x10, 0x00, 0x20}));
    EXPECT_FALSE(host.send({0x03, 0x10, 0x00, 0x21})); // within the 50 ms a write needs
    Sleep(50);
    EXPECT_TRUE(host.send({0x0C}));
    EXPECT_FALSE(host.send({0x01, 0x10})); // a save takes 200 ms
    Sleep(200);
    EXPECT_TRUE(host.send({0x01, 0x10}));
    EXPECT_EQ(current(0x10), 0x20);
}

class EarlyNullResponderTest : public ResponderTest {
protected:
    EarlyNullResponderTest()
        : ResponderTest(1.0, R"(<ddcci early-read="null-message" unsupported-code="null-message">
                                  <vcp code="10" max="100" current="75"/></ddcci>)")
    {
    }
};

TEST_F(EarlyNullResponderTest, MonitorsThatAnswerTooSoonOrUnknownCodesWithTheNullMessage)
{
    ASSERT_TRUE(host.send({0x01, 0x10}));
    EXPECT_EQ(host.read(3), kNullMessage);
    Sleep(40);
    EXPECT_EQ(host.read(11), test::displayFrame({0x02, 0x00, 0x10, 0x00, 0x00, 0x64, 0x00, 0x4B}));
    EXPECT_EQ(host.request({0x01, 0x12}, 40, 3), kNullMessage);
}

// Monitors that stray from the standard where hosts meet them first: the version's maximum,
// a code they lack, the end of their capabilities string.
class StrayingResponderTest : public ResponderTest {
protected:
    StrayingResponderTest()
        : ResponderTest(1.0, R"(<ddcci vcp-version="2.1" vcp-version-max="0" unsupported-code="no-reply">
                                  <capabilities end="null-message" trailing-nul="true">vcp(10 DF)</capabilities>
                                  <vcp code="10" max="100" current="75"/></ddcci>)")
    {
    }

    std::optional<Bytes> capabilitiesSegment(uint16_t offset)
    {
        return host.request({0xF3, static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset)}, 50, 38);
    }
};

TEST_F(StrayingResponderTest, VersionMaximumMissingCodesAndTheEndOfTheCapabilitiesAsDescribed)
{
    // Version 2.1 with the maximum 0.
    EXPECT_EQ(getVcp(0xDF), test::displayFrame({0x02, 0x00, 0xDF, 0x00, 0x00, 0x00, 0x02, 0x01}));
    // A code it lacks: the read is not acknowledged; the next one gets the null message.
    ASSERT_TRUE(host.send({0x01, 0x12}));
    Sleep(40);
    EXPECT_FALSE(host.read(11));
    EXPECT_EQ(host.read(3), kNullMessage);

    // The string with its zero byte, then the null message instead of an empty segment.
    Bytes expected{0xE3, 0x00, 0x00};
    for (const char c : std::string("vcp(10 DF)"))
        expected.push_back(static_cast<uint8_t>(c));
    expected.push_back(0x00);
    Bytes padded = test::displayFrame(expected);
    padded.resize(38, 0x00);
    EXPECT_EQ(capabilitiesSegment(0), padded);
    Bytes null = kNullMessage;
    null.resize(38, 0x00);
    EXPECT_EQ(capabilitiesSegment(11), null);
}

class PoorLinkResponderTest : public ResponderTest {
protected:
    PoorLinkResponderTest()
        : ResponderTest(1.0, R"(<ddcci corrupt-every="3"><capabilities>vcp(10)</capabilities>
                                  <vcp code="10" max="100" current="75"/></ddcci>)")
    {
    }
};

TEST_F(PoorLinkResponderTest, OneReplyInThreeArrivesCorruptedAndCapabilitiesCanGoUnanswered)
{
    const Bytes good = test::displayFrame({0x02, 0x00, 0x10, 0x00, 0x00, 0x64, 0x00, 0x4B});
    Bytes corrupted = good;
    corrupted.back() ^= 0xFF;
    const Bytes expected[] = {corrupted, good, good, corrupted, good, good};
    for (const Bytes& reply : expected) {
        EXPECT_EQ(getVcp(0x10), reply);
        Sleep(10);
    }

    // A monitor without capabilities: the read after the request is not acknowledged, while
    // its values still read.
    sim::DdcCiFaults faults;
    faults.capabilitiesUnanswered = true;
    responder.setFaults(faults);
    EXPECT_FALSE(host.request({0xF3, 0x00, 0x00}, 50, 38));
    Sleep(10);
    EXPECT_EQ(getVcp(0x10).value_or(Bytes{}).size(), 11u);
}

class BusyResponderTest : public ResponderTest {
protected:
    // Slower than kFast: the busy windows are checked with margins that must outlast scheduling
    // delays on a loaded machine.
    BusyResponderTest() : ResponderTest(10.0) {}
};

TEST_F(BusyResponderTest, AnInputSwitchOrAResetKeepsTheMonitorSilent)
{
    ASSERT_TRUE(host.send({0x03, 0x60, 0x00, 0x01}));
    Sleep(1000);
    EXPECT_FALSE(host.send({0x01, 0xDF}));
    EXPECT_FALSE(host.read(3));
    Sleep(900);
    ASSERT_TRUE(getVcp(0x60));
    EXPECT_EQ(current(0x60), 0x01);

    // A factory reset brings back the described values (not what the monitor senses).
    ASSERT_TRUE(responder.userTurn(90));
    ASSERT_TRUE(host.send({0x03, 0x10, 0x00, 10}));
    Sleep(50);
    ASSERT_TRUE(host.send({0x03, 0x04, 0x00, 0x01}));
    // Margins of several hundred machine milliseconds: at 50 times real speed a busy
    // machine delays a thread by a few wall milliseconds.
    Sleep(1000);
    EXPECT_FALSE(host.send({0x01, 0x10}));
    Sleep(1300);
    EXPECT_TRUE(getVcp(0x10));
    EXPECT_EQ(current(0x10), 75);
    EXPECT_EQ(current(0x60), 0x0F);
    EXPECT_EQ(current(0xAA), 2);
}

// Busy the other way monitors are: every message is taken and answered with the null message,
// a write among them ignored, until the input switch is done.
class NullBusyResponderTest : public ResponderTest {
protected:
    NullBusyResponderTest()
        : ResponderTest(1.0, R"(<ddcci vcp-version="2.1" busy="null-message">
                                  <vcp code="10" max="100" current="75"/>
                                  <vcp code="60" kind="non-continuous" max="0x0F" current="0x0F" values="01 0F" busy-ms="1500"/>
                                </ddcci>)")
    {
    }
};

TEST_F(NullBusyResponderTest, AnInputSwitchIsAnsweredWithTheNullMessageUntilItIsDone)
{
    ASSERT_TRUE(host.send({0x03, 0x60, 0x00, 0x01}));
    Sleep(1000);
    EXPECT_EQ(host.request({0x01, 0xDF}, 40, 3), kNullMessage);
    Sleep(50);
    ASSERT_TRUE(host.send({0x03, 0x10, 0x00, 40}));
    EXPECT_EQ(host.read(3), kNullMessage);
    Sleep(450);
    EXPECT_EQ(getVcp(0xDF), test::displayFrame({0x02, 0x00, 0xDF, 0x00, 0xFF, 0xFF, 0x02, 0x01}));
    EXPECT_EQ(current(0x60), 0x01);
    EXPECT_EQ(current(0x10), 75) << "the write while busy is ignored";
}

TEST_F(ResponderTest, TheUserAtTheButtonsChangesValuesAndTheMonitorSaysWhich)
{
    EXPECT_TRUE(responder.userTurn(270));
    EXPECT_TRUE(responder.userSwitchColourMode(0x0B));
    EXPECT_TRUE(responder.userSetValue(0x10, 20));
    EXPECT_FALSE(responder.userTurn(45));
    EXPECT_FALSE(responder.userSetValue(0x16, 1));

    EXPECT_EQ(current(0xAA), 4);
    EXPECT_EQ(current(0x14), 0x0B);
    EXPECT_EQ(current(0x02), 2); // new control values present
    // Active control names the changed codes, oldest first, then 0.
    for (uint8_t code : {0xAA, 0x14, 0x10, 0x00})
        EXPECT_EQ((*getVcp(0x52))[9], code);
    ASSERT_TRUE(host.send({0x03, 0x02, 0x00, 0x01}));
    Sleep(50);
    EXPECT_EQ(current(0x02), 1);
}

TEST(DdcCiDescriptionTest, MalformedSectionsAreRefusedWithTheirReason)
{
    const char* broken[] = {
        R"(<ddcci><vcp code="1G"/></ddcci>)",
        R"(<ddcci><vcp code="10" kind="slider"/></ddcci>)",
        R"(<ddcci><vcp code="10"/><vcp code="10"/></ddcci>)",
        R"(<ddcci vcp-version="two"/>)",
        R"(<ddcci early-read="sometimes"/>)",
        R"(<ddcci unsupported-code="sometimes"/>)",
        R"(<ddcci busy="sometimes"/>)",
        R"(<ddcci vcp-version="2.1" vcp-version-max="0x10000"/>)",
        R"(<ddcci><capabilities end="never">vcp(10)</capabilities></ddcci>)",
        R"(<ddcci><capabilities trailing-nul="yes">vcp(10)</capabilities></ddcci>)",
        R"(<ddcci><vcp code="14" values="05 XX"/></ddcci>)",
        R"(<ddcci><capabilities segment-bytes="0"/></ddcci>)",
        R"(<ddcci><capabilities segment-bytes="33"/></ddcci>)",
        R"(<ddcci stale-every="x"/>)",
        R"(<ddcci drop-writes-within-ms="-1"/>)",
        R"(<ddcci><asleep from-ms="soon"/></ddcci>)",
    };
    for (const char* xml : broken) {
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(xml));
        EXPECT_THROW(sim::DdcCiDescription::parse(document.document_element()), std::runtime_error) << xml;
    }
}

class DescribedMonitorsTest : public test::MachineTest {
protected:
    DescribedMonitorsTest()
        : MachineTest(1.0, R"(<machine name="t"><displays><adapter name="GPU" sources="2">
             <monitor id="left"><ddcci vcp-version="2.2"><vcp code="10" max="100" current="30"/></ddcci></monitor>
             <monitor id="right"/>
           </adapter>
           <adapter name="GPU 2" sources="1"><monitor><ddcci/></monitor></adapter></displays></machine>)")
    {
    }
};

TEST_F(DescribedMonitorsTest, EachMonitorWithADdcCiSectionAnswersOnItsOwnBus)
{
    auto& monitors = machine().component<sim::DdcCiMonitors>();
    ASSERT_NE(monitors.responder("left"), nullptr);
    EXPECT_EQ(monitors.responder("left")->feature(0xDF)->current, 0x0202);
    EXPECT_EQ(monitors.responder("right"), nullptr);
    EXPECT_NE(monitors.responder("monitor3"), nullptr); // named by the displays part

    test::TestHost left(monitors.bus("left")), right(monitors.bus("right"));
    EXPECT_EQ(left.request({0x01, 0x10}, 40, 11), test::displayFrame({0x02, 0x00, 0x10, 0x00, 0x00, 0x64, 0x00, 30}));
    EXPECT_FALSE(right.send({0x01, 0x10}));
    EXPECT_FALSE(right.read(3));
}

} // namespace
