// A service's message pipe used only when the service's own process serves it, and the EDIDs
// of the monitor devices read whole.
#include "support/MachineTest.h"
#include "support/TestEdids.h"

#include <MonitorDeviceEdid.h>
#include <ServicePipe.h>

#include <sim/NamedPipes.h>
#include <sim/Services.h>

#include <string>

namespace {

constexpr const char* kMessagePipe = "\\\\.\\pipe\\Vellmark_Service_Kestrel_Message";

std::string deskDescription()
{
    return R"(<machine name="service-pipe"><displays>
  <adapter name="GPU" sources="3">
    <monitor id="philips"><edid>)" + test::edidHex("002_Philips_PHLC0CF") + R"(</edid></monitor>
    <monitor id="unstored" registry-edid="false"><edid>)" + test::edidHex("030_AOC_AOC2701") + R"(</edid></monitor>
  </adapter>
</displays>
<services>
  <service name="VmkService"><usb-i2c-bridge><bridge monitor="philips"/></usb-i2c-bridge></service>
</services></machine>)";
}

class ServicePipeTest : public test::MachineTest {
protected:
    ServicePipeTest() : MachineTest(kFast, deskDescription()) {}

    DWORD enumDisplays(const char* service, std::string& reply)
    {
        char buffer[128] = {};
        DWORD replied = 0;
        const DWORD error =
            TransactServicePipe(service, kMessagePipe, "EnumDisplays", 12, buffer, sizeof buffer, &replied, 35000);
        reply.assign(buffer, replied);
        return error;
    }
};

TEST_F(ServicePipeTest, TheServicesOwnPipeAnswers)
{
    std::string reply;
    EXPECT_EQ(enumDisplays("VmkService", reply), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(reply, "1");
    // The service may learn who asks, never act as the asker.
    const auto connections = machine().component<sim::NamedPipes>().connections();
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_EQ(connections[0].allowed, sim::NamedPipes::Impersonation::Identification);
    EXPECT_EQ(enumDisplays("OtherService", reply), DWORD(ERROR_SERVICE_DOES_NOT_EXIST));
    machine().component<sim::Services>().stop(L"VmkService");
    EXPECT_EQ(enumDisplays("VmkService", reply), DWORD(ERROR_SERVICE_NOT_ACTIVE));
}

TEST_F(ServicePipeTest, APipeAnotherProcessCreatedFirstIsRefusedBeforeAnythingIsWritten)
{
    auto& services = machine().component<sim::Services>();
    services.stop(L"VmkService");
    HANDLE squatter = CreateNamedPipeA(kMessagePipe, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE,
                                       PIPE_UNLIMITED_INSTANCES, 128, 128, 0, nullptr);
    ASSERT_NE(squatter, INVALID_HANDLE_VALUE);
    services.start(L"VmkService");

    std::string reply;
    EXPECT_EQ(enumDisplays("VmkService", reply), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(reply, "");
    // The client has gone without a word: the squatter reads the end of the pipe.
    char buffer[16];
    DWORD read = 0;
    EXPECT_FALSE(ReadFile(squatter, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BROKEN_PIPE));
    CloseHandle(squatter);
}

TEST_F(ServicePipeTest, AMonitorsEdidIsReadWholeFromItsHardwareKey)
{
    std::vector<unsigned char> edid;
    ASSERT_TRUE(ReadMonitorEdid(0, edid));
    EXPECT_EQ(edid, test::edidBytes("002_Philips_PHLC0CF")); // 256 bytes, extension included
    // Windows kept no EDID for the second monitor; there is no third.
    EXPECT_FALSE(ReadMonitorEdid(1, edid));
    EXPECT_TRUE(edid.empty());
    EXPECT_FALSE(ReadMonitorEdid(2, edid));
}

} // namespace
