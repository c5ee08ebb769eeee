// The USB-to-I2C bridge driver over the simulated bridge service: the bridge count, the frames
// on the write pipe, DDC/CI detection on a bridged monitor, the process-wide bridge lock, which
// monitor a bridge serves, a pipe another process serves, the link from a graphics driver's
// display to its bridge monitor, and the process's one instance.
#include "sdk/SdkFakes.h"
#include "support/MachineTest.h"
#include "support/TestEdids.h"

#include <Caching.h>
#include <Display.h>
#include <DisplayKey.h>
#include <SMSCDriver.h>
#include <VMKDisplaySystem.h>

#include <sim/Edid.h>
#include <sim/Services.h>
#include <sim/UsbI2cBridgeService.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// A real HP EDID turned into the bridge model HWP26F3, with or without its serial descriptor.
Bytes bridgeModelEdidBytes(bool withSerial)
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
    return edid;
}

std::string bridgeModelEdid(bool withSerial)
{
    const Bytes edid = bridgeModelEdidBytes(withSerial);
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
    std::vector<Bytes> requestsOn(sim::UsbI2cBridgeService::Pipe pipe)
    {
        std::vector<Bytes> found;
        for (const auto& request : service().requests())
            if (request.pipe == pipe)
                found.emplace_back(request.bytes.begin(), request.bytes.end());
        return found;
    }
    std::vector<Bytes> writes() { return requestsOn(sim::UsbI2cBridgeService::Pipe::Write); }
    std::vector<Bytes> reads() { return requestsOn(sim::UsbI2cBridgeService::Pipe::Read); }
    long enumerations()
    {
        const auto messages = service().messages();
        return std::count(messages.begin(), messages.end(), "EnumDisplays");
    }
    static sBridgeInfo blockOf(VMKSDK::IDisplay* display)
    {
        sBridgeInfo block{};
        display->GetBridgeInfo(&block);
        return block;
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

TEST_F(SMSCDriverTest, DumpServiceReplyReadsAtTheDdcReadAddressAndGetDataWithTheProtocolsPlainHeader)
{
    auto driver = create();
    auto hp = displayOnBridge(2);
    const unsigned char getVersion[] = {0x51, 0x82, 0x01, 0xDF};
    ASSERT_TRUE(driver->SendCommand(hp.get(), getVersion, 4));
    unsigned char reply[11] = {};
    ASSERT_EQ(driver->DumpServiceReply(hp.get(), reply, sizeof reply), 1);
    // The monitor's Get VCP reply for 0xDF: MCCS 2.2.
    EXPECT_EQ(reply[0], 0x6E);
    EXPECT_EQ(reply[4], 0xDF);
    EXPECT_EQ(reply[8], 2);
    EXPECT_EQ(reads().back(), (Bytes{0x6F, 0, 0, 0, 2, 0, 0, 0, 11, 0, 0, 0, 0, 0, 0, 0}));

    ASSERT_TRUE(driver->SendCommand(hp.get(), getVersion, 4));
    ASSERT_TRUE(driver->GetData(hp.get(), reply, sizeof reply));
    EXPECT_EQ(reads().back(), (Bytes{0, 0, 0, 0, 2, 0, 0, 0, 11, 0, 0, 0, 0, 0, 0, 0}));

    // Nothing read is no success.
    EXPECT_EQ(driver->DumpServiceReply(displayOnBridge(7).get(), reply, sizeof reply), 0);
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

// A graphics driver known by its interface name.
class NamedDriver : public test::FakeDriver {
public:
    explicit NamedDriver(const char* apiName) : FakeDriver(kDriverNvidia) { SetApiName(apiName); }
};

// A display of some graphics driver that answers `edid` (nothing: its EDID cannot be read).
class EdidDisplay : public test::FakeDisplay {
public:
    explicit EdidDisplay(Bytes edid) : FakeDisplay(kDriverNvidia), edid_(std::move(edid)) {}
    BOOL GetEdid(unsigned char* buffer, int* size) override
    {
        if (edid_.empty())
            return FALSE;
        *size = std::min(*size, static_cast<int>(edid_.size()));
        std::memcpy(buffer, edid_.data(), static_cast<size_t>(*size));
        return TRUE;
    }

private:
    Bytes edid_;
};

TEST_F(SMSCDriverTest, OnlyAGraphicsDriversDisplayWithABridgeMonitorsEdidIsLinked)
{
    const Bytes hpEdid = bridgeModelEdidBytes(true);
    const Bytes anonEdid = bridgeModelEdidBytes(false);
    struct Case {
        const char* what;
        const char* driverName;
        Bytes edid;
        int result;
        int bridge; // in the display's bridge block afterwards
    };
    const Case cases[] = {
        {"an NVIDIA display showing the bridged monitor", "NV3 API", hpEdid, 1, 2},
        {"an AMD display showing it", "ATI3 DDC API", hpEdid, 1, 2},
        {"a display of no graphics driver is left alone", "SMSC KESTREL API", hpEdid, 1, 0},
        {"a monitor no bridge serves", "INTEL API", anonEdid, 0, 0},
        {"a display whose EDID cannot be read", "NV3 NODDC API", {}, 0, 0},
    };
    auto driver = create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NamedDriver graphics(c.driverName);
        EdidDisplay display(c.edid);
        display.SetDriver(&graphics);
        EXPECT_EQ(driver->AttachToDisplays(&display), c.result);
        EXPECT_EQ(blockOf(&display).bridgeNumber, c.bridge);
    }

    // Without bridge monitors there is nothing to link.
    service().setBridgeCountReply("0");
    auto empty = create();
    NamedDriver graphics("NV3 API");
    EdidDisplay display(hpEdid);
    display.SetDriver(&graphics);
    EXPECT_EQ(empty->AttachToDisplays(&display), 1);
    EXPECT_EQ(blockOf(&display).bridgeNumber, 0);
}

// The bridge monitors as the generic driver shows them.
class BridgeLinkTest : public SMSCDriverTest {
protected:
    BridgeLinkTest()
    {
        system_ = new CVMKDisplaySystem;
        g_displaySystem = system_;
        system_->Initialize("SDK");
    }
    ~BridgeLinkTest() override { system_->Release(); }

    // The generic driver's display whose EDID carries `serial` (empty: the one without).
    VMKSDK::IDisplay* shownWithSerial(const std::string& serial)
    {
        for (VMKSDK::IDisplay* display = system_->GetFirstDisplay(); display; display = system_->GetNextDisplay()) {
            char text[100] = {};
            display->GetMonitorName(text);
            if (text == serial)
                return display;
        }
        return nullptr;
    }

    CVMKDisplaySystem* system_ = nullptr;
};

TEST_F(BridgeLinkTest, TheGenericDriversDisplayIsLinkedToItsBridgeAndDetectionMarksItsRecordUsable)
{
    ASSERT_TRUE(system_->EnumerateDisplays(0));
    auto driver = create();
    VMKSDK::IDisplay* hp = shownWithSerial("CZK9070399");
    VMKSDK::IDisplay* anon = shownWithSerial("");
    ASSERT_NE(hp, nullptr);
    ASSERT_NE(anon, nullptr);

    EXPECT_EQ(driver->AttachToDisplays(hp), 1);
    const sBridgeInfo linked = blockOf(hp);
    const sBridgeInfo& record = driver->BridgeMonitors().at(0x10001);
    EXPECT_EQ(std::memcmp(&linked, &record, sizeof linked), 0);
    EXPECT_EQ(linked.bridgeNumber, 2);
    EXPECT_EQ(driver->AttachToDisplays(anon), 0);
    EXPECT_EQ(blockOf(anon).bridgeNumber, 0);

    // Detection through the bridge marks DDC/CI usable in the display's cache entry, which
    // gates its VCP traffic.
    sDisplayCacheEntry& entry = g_pCaching->Section()->records[hp->GetDisplayIndex()];
    entry.ddcUsable = 0;
    const size_t before = writes().size();
    EXPECT_EQ(driver->DetectDDC(hp), 1);
    EXPECT_EQ(entry.ddcUsable, 1);
    ASSERT_GT(writes().size(), before);
    EXPECT_EQ(writes().back()[4], 2); // on the hp's bridge
}

TEST_F(SMSCDriverTest, TheProcessHasOneBridgeDriverMadeOnTheFirstRequest)
{
    CSMSCDriver* seen[2] = {};
    std::thread other([&] { seen[1] = CDriver::GetSMSCDriver(); });
    seen[0] = CDriver::GetSMSCDriver();
    other.join();
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(CDriver::GetSMSCDriver(), seen[0]);
    EXPECT_EQ(enumerations(), 1);
    EXPECT_EQ(seen[0]->BridgeMonitors().size(), 1u);

    // Destroyed, the next request makes and enumerates a new one.
    CSMSCDriver::DestroyInstance();
    ASSERT_NE(CDriver::GetSMSCDriver(), nullptr);
    EXPECT_EQ(enumerations(), 2);
    CSMSCDriver::DestroyInstance();
}

TEST_F(SMSCDriverTest, TheBridgeDriverIsDestroyedWhenTheProcessExits)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            removeRootAtExit();
            SetEnvironmentVariableA("PRINTD", "C:\\bridge-sdk.log");
            machine().debugOutput().setEcho(true);
            auto* system = new CVMKDisplaySystem;
            g_displaySystem = system;
            system->Initialize("SDK");
            CDriver::GetSMSCDriver();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "\\[SMSC KESTREL API\\]\\[CSMSCDriver::~CSMSCDriver\\]");
}

} // namespace
