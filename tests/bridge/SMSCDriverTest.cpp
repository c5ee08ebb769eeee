// The USB-to-I2C bridge driver over the simulated bridge service: the bridge count, the frames
// on the write pipe, DDC/CI detection on a bridged monitor, the process-wide bridge lock, which
// monitor a bridge serves, and a pipe another process serves.
#include "support/MachineTest.h"
#include "support/TestEdids.h"

#include <Display.h>
#include <SMSCDriver.h>

#include <sim/Edid.h>
#include <sim/Services.h>
#include <sim/UsbI2cBridgeService.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// A real HP EDID turned into the bridge model HWP26F3, with or without its serial descriptor.
std::string bridgeModelEdid(bool withSerial)
{
    Bytes edid = test::edidBytes("052_HP_HWP26FC");
    edid.resize(128);
    edid[10] = 0xF3;
    edid[11] = 0x26;
    if (!withSerial)
        for (size_t at : {54, 72, 90, 108})
            if (edid[at] == 0 && edid[at + 1] == 0 && edid[at + 3] == 0xFF)
                edid[at + 3] = 0x10; // a dummy descriptor
    unsigned char sum = 0;
    for (size_t i = 0; i < 127; ++i)
        sum += edid[i];
    edid[127] = static_cast<unsigned char>(0x100 - sum);
    return sim::edid::toHex(std::vector<uint8_t>(edid.begin(), edid.end()));
}

// Device 1 "hp" (serial CZK9070399, DDC/CI 2.2) hangs on bridge 2; device 2 "anon" (no serial,
// no DDC/CI) on bridge 1.
std::string deskDescription()
{
    return R"(<machine name="bridge-driver"><displays>
  <adapter name="GPU" sources="2">
    <monitor id="hp"><edid>)" + bridgeModelEdid(true) + R"(</edid>
      <ddcci vcp-version="2.2"><vcp code="10" max="100" current="60"/></ddcci>
    </monitor>
    <monitor id="anon"><edid>)" + bridgeModelEdid(false) + R"(</edid></monitor>
  </adapter>
</displays>
<services>
  <service name="VmkService"><usb-i2c-bridge>
    <bridge monitor="anon"/>
    <bridge monitor="hp"/>
  </usb-i2c-bridge></service>
</services></machine>)";
}

// A display linked to a bridge monitor; its own family does not matter here.
class LinkedDisplay : public CDisplay {
public:
    int GetDriverType() override { return 4; }
};

class SMSCDriverTest : public test::MachineTest {
protected:
    SMSCDriverTest() : MachineTest(kFast, deskDescription()) {}

    sim::UsbI2cBridgeService& service()
    {
        return dynamic_cast<sim::UsbI2cBridgeService&>(*machine().component<sim::Services>().program(L"VmkService"));
    }
    std::unique_ptr<CSMSCDriver> create() { return std::unique_ptr<CSMSCDriver>(CSMSCDriver::Create()); }
    static std::unique_ptr<CDisplay> displayOnBridge(int bridge)
    {
        auto display = std::make_unique<LinkedDisplay>();
        sBridgeInfo block{};
        block.bridgeNumber = bridge;
        block.present = 1;
        display->SetBridgeInfo(&block);
        return display;
    }
    std::vector<Bytes> writes()
    {
        std::vector<Bytes> found;
        for (const auto& request : service().requests())
            if (request.pipe == sim::UsbI2cBridgeService::Pipe::Write)
                found.emplace_back(request.bytes.begin(), request.bytes.end());
        return found;
    }
};

TEST_F(SMSCDriverTest, TheBridgeCountIsTheServicesDecimalFromZeroToEight)
{
    EXPECT_EQ(create()->BridgeCount(), 2);
    for (const auto& [reply, count] : std::vector<std::pair<std::string, int>>{{"3", 3}, {"9", 0}, {"abc", 0}}) {
        service().setBridgeCountReply(reply);
        EXPECT_EQ(create()->BridgeCount(), count) << reply;
    }
}

TEST_F(SMSCDriverTest, EachMonitorIsMatchedByItsSerialAndOneWithoutASerialByNone)
{
    auto driver = create();
    ASSERT_EQ(driver->BridgeMonitors().size(), 1u);
    const auto& [key, record] = *driver->BridgeMonitors().begin();
    EXPECT_EQ(key, 0x10001u);
    EXPECT_EQ(record.deviceNumber, 1);
    EXPECT_EQ(record.bridgeNumber, 2);
    EXPECT_EQ(record.present, 1);
    EXPECT_STREQ(record.pnpText, "HWP26F3");
    EXPECT_STREQ(record.serialText, "CZK9070399");
}

TEST_F(SMSCDriverTest, SendCommandPutsTheHeaderAndTheCheckedMessageOnTheWritePipe)
{
    auto driver = create();
    const size_t before = writes().size();
    auto display = displayOnBridge(2);
    const unsigned char getVersion[] = {0x51, 0x82, 0x01, 0xDF};
    ASSERT_TRUE(driver->SendCommand(display.get(), getVersion, 4));
    const Bytes expected{0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0x51, 0x82, 0x01, 0xDF, 0x63};
    ASSERT_EQ(writes().size(), before + 1);
    EXPECT_EQ(writes().back(), expected);

    // A message that carries its checksum goes as it is, without a second one.
    const unsigned char checked[] = {0x6E, 0x51, 0x82, 0x01, 0xDF, 0x63};
    ASSERT_TRUE(driver->SendCommandNoCrc(display.get(), checked, 6));
    EXPECT_EQ(writes().back(), expected);
}

TEST_F(SMSCDriverTest, DetectDdcReachesTheBridgedMonitor)
{
    auto driver = create();
    auto hp = displayOnBridge(2);
    auto anon = displayOnBridge(1);
    EXPECT_EQ(driver->DetectDDC(hp.get()), 1);
    EXPECT_EQ(driver->DetectDDC(anon.get()), 0);
    // A failed read is a failure, not an empty success.
    unsigned char reply[28];
    EXPECT_FALSE(driver->GetData(displayOnBridge(7).get(), reply, sizeof reply));
}

TEST_F(SMSCDriverTest, TheLastUnlockReleasesTheBridgesWithGpio12)
{
    auto driver = create();
    const size_t before = service().messages().size();
    driver->BridgeLock();
    driver->BridgeLock();
    driver->BridgeUnlock();
    auto messages = service().messages();
    EXPECT_EQ(std::vector<std::string>(messages.begin() + before, messages.end()),
              (std::vector<std::string>{"Lock", "Lock"}));
    driver->BridgeUnlock();
    EXPECT_EQ(service().messages().back(), "GPIO12_0");
}

TEST_F(SMSCDriverTest, APipeServedByAnotherProcessIsRefused)
{
    auto& services = machine().component<sim::Services>();
    services.stop(L"VmkService");
    HANDLE squatter = CreateNamedPipeA("\\\\.\\pipe\\Vellmark_Service_Kestrel_Message", PIPE_ACCESS_DUPLEX,
                                       PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE, 1, 128, 128, 0, nullptr);
    ASSERT_NE(squatter, INVALID_HANDLE_VALUE);
    services.start(L"VmkService");

    // The squatter takes the first call and is refused unheard; the next attempt finds the
    // squatter busy and reaches the service.
    auto driver = create();
    EXPECT_EQ(driver->BridgeCount(), 2);
    ASSERT_FALSE(service().messages().empty());
    EXPECT_EQ(service().messages().front(), "EnumDisplays");
    char buffer[16];
    DWORD read = 0;
    EXPECT_FALSE(ReadFile(squatter, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BROKEN_PIPE));
    CloseHandle(squatter);
}

} // namespace
