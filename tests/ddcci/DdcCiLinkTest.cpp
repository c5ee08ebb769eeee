// dxva2's own DDC/CI framing against the simulated monitor: values, capabilities, timing, and
// the error Windows reports for each way a monitor fails.
#include "support/MachineTest.h"

#include "../../platform/src/dxva2/DdcCiLink.h"

#include <sim/ddcci/DdcCiResponder.h>

#include <fstream>
#include <iterator>
#include <pugixml.hpp>

namespace {

using win32::dxva2::DdcCiLink;

std::string realCapabilities()
{
    std::ifstream file(MONOVUE_TEST_DATA "/caps/16_P2414H.txt", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

sim::DdcCiDescription describe(const std::string& capabilities)
{
    pugi::xml_document document;
    document.load_string(R"(<ddcci vcp-version="2.1">
      <vcp code="04" momentary="true" busy-ms="1000"/>
      <vcp code="10" max="100" current="75"/>
      <vcp code="60" kind="non-continuous" max="0x0F" current="0x0F" values="01 03 0F"/>
    </ddcci>)");
    sim::DdcCiDescription description = sim::DdcCiDescription::parse(document.document_element());
    description.capabilities = capabilities;
    return description;
}

class DdcCiLinkTest : public test::MachineTest {
protected:
    DdcCiLinkTest() : MachineTest(kFast), bus(clock()), responder(clock(), describe(realCapabilities())), link(bus)
    {
        bus.attach(sim::DdcCiResponder::kAddress, &responder);
        // Stepped: machine time moves only while the link waits, so a host slow to run the test
        // between two transactions cannot let a busy monitor's time pass unseen.
        clock().setStepped(true);
    }

    LONG get(BYTE code) { return link.getVcp(code, type, current, maximum); }

    sim::I2cBus bus;
    sim::DdcCiResponder responder;
    DdcCiLink link;
    MC_VCP_CODE_TYPE type = MC_MOMENTARY;
    DWORD current = 0, maximum = 0;
};

TEST_F(DdcCiLinkTest, ReadsAndWritesValuesAtTheMonitorsPace)
{
    ASSERT_EQ(get(0x10), ERROR_SUCCESS);
    EXPECT_EQ(type, MC_SET_PARAMETER);
    EXPECT_EQ(current, 75u);
    EXPECT_EQ(maximum, 100u);
    ASSERT_EQ(link.setVcp(0x10, 30), ERROR_SUCCESS);
    ASSERT_EQ(get(0x10), ERROR_SUCCESS);
    EXPECT_EQ(current, 30u);
    ASSERT_EQ(get(0x04), ERROR_SUCCESS);
    EXPECT_EQ(type, MC_MOMENTARY);
    EXPECT_EQ(get(0x16), ERROR_GRAPHICS_DDCCI_VCP_NOT_SUPPORTED);

    // Each reply is read no sooner than 40 ms after its request; each request after a write
    // comes at least 50 ms after it.
    const auto log = bus.log();
    for (size_t i = 1; i < log.size(); ++i) {
        const uint64_t gap = log[i].timeUs - log[i - 1].timeUs;
        EXPECT_TRUE(log[i].acknowledged);
        if (log[i].direction == sim::I2cTransaction::Direction::Read)
            EXPECT_GE(gap, 40000u);
        else if (log[i - 1].bytes.size() > 2 && log[i - 1].bytes[2] == 0x03)
            EXPECT_GE(gap, 50000u);
    }
}

TEST_F(DdcCiLinkTest, EachWayAMonitorFailsHasItsWindowsError)
{
    struct Case {
        const char* name;
        int sim::DdcCiFaults::*fault;
        LONG error;
    };
    const Case cases[] = {
        {"bad checksum", &sim::DdcCiFaults::badChecksum, ERROR_GRAPHICS_DDCCI_INVALID_MESSAGE_CHECKSUM},
        {"null reply", &sim::DdcCiFaults::nullReplies, ERROR_GRAPHICS_DDCCI_INVALID_MESSAGE_LENGTH},
        {"no reply", &sim::DdcCiFaults::noReply, ERROR_GRAPHICS_I2C_ERROR_RECEIVING_DATA},
        {"wrong echo", &sim::DdcCiFaults::wrongEcho, ERROR_GRAPHICS_DDCCI_INVALID_DATA},
        {"oversized length", &sim::DdcCiFaults::oversizedLength, ERROR_GRAPHICS_DDCCI_INVALID_MESSAGE_LENGTH},
    };
    for (const Case& c : cases) {
        // One bad reply is mended by asking again; a monitor that always answers so fails.
        sim::DdcCiFaults faults;
        faults.*c.fault = 1;
        responder.setFaults(faults);
        EXPECT_EQ(get(0x10), ERROR_SUCCESS) << c.name;
        EXPECT_EQ(responder.faults().*c.fault, 0) << c.name;
        faults.*c.fault = sim::DdcCiFaults::kAlways;
        responder.setFaults(faults);
        EXPECT_EQ(get(0x10), c.error) << c.name;
        responder.setFaults({});
        EXPECT_EQ(get(0x10), ERROR_SUCCESS) << c.name << ": the next transaction works again";
    }

    // A monitor busy with an input switch does not even take the request.
    ASSERT_EQ(link.setVcp(0x60, 0x01), ERROR_SUCCESS);
    EXPECT_EQ(get(0xDF), ERROR_SUCCESS);
    ASSERT_EQ(link.setVcp(0x04, 0x01), ERROR_SUCCESS);
    EXPECT_EQ(get(0xDF), ERROR_GRAPHICS_I2C_ERROR_TRANSMITTING_DATA);
    EXPECT_EQ(link.setVcp(0x10, 5), ERROR_GRAPHICS_I2C_ERROR_TRANSMITTING_DATA);
}

TEST_F(DdcCiLinkTest, AMonitorWithoutDdcCiDoesNotAcknowledge)
{
    bus.detach(sim::DdcCiResponder::kAddress);
    EXPECT_EQ(get(0x10), ERROR_GRAPHICS_I2C_ERROR_TRANSMITTING_DATA);
    EXPECT_EQ(link.setVcp(0x10, 5), ERROR_GRAPHICS_I2C_ERROR_TRANSMITTING_DATA);
    EXPECT_EQ(link.saveSettings(), ERROR_GRAPHICS_I2C_ERROR_TRANSMITTING_DATA);
    std::string text;
    EXPECT_EQ(link.readCapabilities(text), ERROR_GRAPHICS_I2C_ERROR_TRANSMITTING_DATA);
}

TEST_F(DdcCiLinkTest, ARealCapabilitiesStringComesBackWhole)
{
    std::string text;
    ASSERT_EQ(link.readCapabilities(text), ERROR_SUCCESS);
    EXPECT_EQ(text, realCapabilities());
    EXPECT_EQ(text.size(), 274u);
}

TEST_F(DdcCiLinkTest, BrokenCapabilitiesStringsFailOrComeBackAsSent)
{
    std::string text = "unchanged";
    sim::DdcCiFaults faults;
    faults.endlessCapabilities = true;
    responder.setFaults(faults);
    EXPECT_EQ(link.readCapabilities(text), ERROR_GRAPHICS_MCA_INVALID_CAPABILITIES_STRING);
    EXPECT_EQ(text, "unchanged");

    faults = {};
    faults.wrongEcho = sim::DdcCiFaults::kAlways;
    responder.setFaults(faults);
    EXPECT_EQ(link.readCapabilities(text), ERROR_GRAPHICS_DDCCI_INVALID_DATA);

    // A monitor that ends its string early is believed: the host cannot tell.
    faults = {};
    faults.capabilitiesTruncatedAt = 100;
    responder.setFaults(faults);
    ASSERT_EQ(link.readCapabilities(text), ERROR_SUCCESS);
    EXPECT_EQ(text, realCapabilities().substr(0, 100));
}

TEST_F(DdcCiLinkTest, SaveCurrentSettingsReachesTheMonitor)
{
    ASSERT_EQ(link.setVcp(0x10, 42), ERROR_SUCCESS);
    ASSERT_EQ(link.saveSettings(), ERROR_SUCCESS);
    EXPECT_EQ(responder.saveCount(), 1);
    EXPECT_EQ(responder.savedValues().at(0x10), 42);
    EXPECT_EQ(get(0x10), ERROR_SUCCESS); // the 200 ms the save needs have passed
}

} // namespace
