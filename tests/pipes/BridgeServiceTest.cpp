// The USB-to-I2C bridge service as a client meets it: the service control manager, its three
// pipes, the frames it carries to the monitors' buses, and a pipe name taken over while the
// service restarts.
#include "BridgeServiceFixture.h"

#include <sim/Services.h>
#include <sim/Text.h>
#include <sim/ddcci/DdcCiMonitors.h>

#include <winsvc.h>

#include <thread>

namespace {

using Pipe = sim::UsbI2cBridgeService::Pipe;
using Bytes = std::vector<uint8_t>;
using test::BridgeServiceTest;

TEST_F(BridgeServiceTest, ALockedDownManagerOpensForNobody)
{
    // A refused manager makes OpenSCManagerW fail with ERROR_ACCESS_DENIED; clearing the refusal
    // lets the next open succeed.
    machine().component<sim::Services>().setManagerRefused(true);
    EXPECT_EQ(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    machine().component<sim::Services>().setManagerRefused(false);
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    EXPECT_NE(manager, nullptr);
    CloseServiceHandle(manager);
}

TEST_F(BridgeServiceTest, TheServiceControlManagerDeliversUserCodesAndNamesTheServiceProcess)
{
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(OpenServiceA(manager, "NoSuchService", SERVICE_USER_DEFINED_CONTROL), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SERVICE_DOES_NOT_EXIST));
    // A standard user may not stop the service.
    EXPECT_EQ(OpenServiceA(manager, "VmkService", SERVICE_STOP), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));

    // The lower-case name still opens the service, so the lookup ignores case.
    SC_HANDLE vmk = OpenServiceA(manager, "vmkservice", SERVICE_USER_DEFINED_CONTROL | SERVICE_QUERY_STATUS);
    ASSERT_NE(vmk, nullptr);
    SERVICE_STATUS status{};
    // Codes 128 to 255 are the user-defined range: 202 is accepted and the service reports itself
    // running, while 100 is refused with ERROR_INVALID_SERVICE_CONTROL.
    ASSERT_TRUE(ControlService(vmk, 202, &status));
    EXPECT_EQ(status.dwCurrentState, DWORD(SERVICE_RUNNING));
    EXPECT_FALSE(ControlService(vmk, 100, &status));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_SERVICE_CONTROL));
    // Only the accepted code reached the service's log.
    const auto controls = machine().component<sim::Services>().controls(L"VmkService");
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0].code, 202u);

    SERVICE_STATUS_PROCESS process{};
    DWORD needed = 0;
    // A 20-byte buffer is too small; needed reports 36, the size of SERVICE_STATUS_PROCESS, nine
    // DWORDs.
    EXPECT_FALSE(QueryServiceStatusEx(vmk, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&process), 20, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(needed, 36u);
    ASSERT_TRUE(QueryServiceStatusEx(vmk, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&process), sizeof process,
                                     &needed));
    EXPECT_EQ(process.dwProcessId, serviceProcessId());
    // The service runs in a process of its own, not the test's.
    EXPECT_NE(process.dwProcessId, GetCurrentProcessId());

    machine().component<sim::Services>().stop(L"VmkService");
    // Once stopped, the service refuses controls with ERROR_SERVICE_NOT_ACTIVE, yet its handle
    // still closes; a second close of the manager fails.
    EXPECT_FALSE(ControlService(vmk, 202, &status));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SERVICE_NOT_ACTIVE));
    EXPECT_TRUE(CloseServiceHandle(vmk));
    EXPECT_TRUE(CloseServiceHandle(manager));
    EXPECT_FALSE(CloseServiceHandle(manager));
}

TEST_F(BridgeServiceTest, TheMessagePipeCountsTheBridgesAndAcknowledgesTheOtherTexts)
{
    // EnumDisplays is answered with the bridge count as text, a known command such as Lock with
    // OK, and anything else with UNKNOWN.
    EXPECT_EQ(call(Pipe::Message, text("EnumDisplays")), text("2"));
    EXPECT_EQ(call(Pipe::Message, text("Lock")), text("OK"));
    EXPECT_EQ(call(Pipe::Message, text("Reboot")), text("UNKNOWN"));
    // Overrides the count reply; messages() keeps every text received, in order, unknown ones
    // included.
    service().setBridgeCountReply("abc");
    EXPECT_EQ(call(Pipe::Message, text("EnumDisplays")), text("abc"));
    const std::vector<std::string> expected{"EnumDisplays", "Lock", "Reboot", "EnumDisplays"};
    EXPECT_EQ(service().messages(), expected);
}

TEST_F(BridgeServiceTest, FramesCrossToTheBridgedMonitorAndItsReplyComesBack)
{
    // The second header field names the bridge and the fourth the payload length, 5 for the five
    // frame bytes; an accepted write answers the 32-bit value 1.
    Bytes write = header(0, 1, 0, 5);
    for (uint8_t b : {0x51, 0x82, 0x01, 0x10, 0xAC}) // Get VCP brightness
        write.push_back(b);
    EXPECT_EQ(call(Pipe::Write, write), (Bytes{1, 0, 0, 0}));

    // The monitor needs its 40 ms; the bridge waits for the acknowledged read.
    const auto reply = call(Pipe::Read, header(0x6F, 1, 11, 0));
    ASSERT_TRUE(reply);
    const Bytes expected{0x6E, 0x88, 0x02, 0x00, 0x10, 0x00, 0x00, 0x64, 0x00, 0x4B};
    ASSERT_EQ(reply->size(), 11u);
    EXPECT_EQ(Bytes(reply->begin(), reply->begin() + 10), expected);

    // The frame reached the DELL's bus unchanged.
    const auto log = machine().component<sim::DdcCiMonitors>().bus("dell").log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().bytes, (Bytes{0x51, 0x82, 0x01, 0x10, 0xAC}));
}

TEST_F(BridgeServiceTest, MalformedRequestsAndSilentMonitorsGetEmptyAnswers)
{
    // The length field disagrees with the bytes sent; a bridge that does not exist.
    EXPECT_EQ(call(Pipe::Write, header(0, 1, 0, 9)), (Bytes{0, 0, 0, 0}));
    Bytes toNowhere = header(0, 3, 0, 1);
    toNowhere.push_back(0x51);
    // Both malformed writes answer the 32-bit value 0.
    EXPECT_EQ(call(Pipe::Write, toNowhere), (Bytes{0, 0, 0, 0}));
    // The AOC speaks no DDC/CI: after its read wait the bridge answers nothing.
    const uint64_t before = clock().nowMs();
    EXPECT_EQ(call(Pipe::Read, header(0x6F, 2, 16, 0)), Bytes{});
    // The empty answer comes only after at least 100 ms of machine time.
    EXPECT_GE(clock().nowMs() - before, 100u);
}

TEST_F(BridgeServiceTest, TheBridgeAnswersItsIdentityTableWithItsMonitorsSerial)
{
    const Bytes tableRead{0x51, 0x84, 0xE2, 0xA0, 0x00, 0x00, 0xF9};
    Bytes write = header(0, 1, 0, 7);
    write.insert(write.end(), tableRead.begin(), tableRead.end());
    EXPECT_EQ(call(Pipe::Write, write), (Bytes{1, 0, 0, 0}));
    const auto reply = call(Pipe::Read, header(0x6F, 1, 20, 0));
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->size(), 20u);
    // 6E, 0x80 | 15, E4 00 00, "J42MC774133I", checksum, then the bus reads zeros.
    EXPECT_EQ((*reply)[0], 0x6E);
    EXPECT_EQ((*reply)[1], 0x8F);
    EXPECT_EQ((*reply)[2], 0xE4);
    // Bytes 5 to 16 carry the 12-character serial from the DELL's EDID.
    EXPECT_EQ(std::string(reply->begin() + 5, reply->begin() + 17), "J42MC774133I");
    // The checksum byte is 0x50 XORed with each of the 17 bytes before it.
    uint8_t check = 0x50;
    for (size_t i = 0; i < 17; ++i)
        check ^= (*reply)[i];
    EXPECT_EQ((*reply)[17], check);
    // The table read never reached the monitor.
    EXPECT_TRUE(machine().component<sim::DdcCiMonitors>().bus("dell").log().empty());
}

TEST_F(BridgeServiceTest, APipeCreatedWhileTheServiceWasDownServesItsClientsAfterTheRestart)
{
    auto& services = machine().component<sim::Services>();
    const uint32_t before = serviceProcessId();
    // With the service stopped its message pipe name does not exist, so opening it fails with
    // ERROR_FILE_NOT_FOUND.
    ASSERT_TRUE(services.stop(L"VmkService"));
    const std::string name = sim::toUtf8(service().pipeName(Pipe::Message));
    HANDLE missing = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(missing, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));

    // The test process creates an instance under the same pipe name while the service is down; the
    // restarted service then runs in a new process.
    HANDLE squatter = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE,
                                       PIPE_UNLIMITED_INSTANCES, 128, 128, 0, nullptr);
    ASSERT_NE(squatter, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(services.start(L"VmkService"));
    EXPECT_NE(serviceProcessId(), before);

    HANDLE client = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // The first client reaches the test's own instance, as the server process id shows.
    ASSERT_NE(client, INVALID_HANDLE_VALUE);
    ULONG server = 0;
    ASSERT_TRUE(GetNamedPipeServerProcessId(client, &server));
    EXPECT_EQ(server, GetCurrentProcessId());
    // The next client finds the squatter busy and reaches the service.
    HANDLE second = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(GetNamedPipeServerProcessId(second, &server));
    // This instance is served by the restarted service's process.
    EXPECT_EQ(server, serviceProcessId());
    CloseHandle(second);
    CloseHandle(client);
    CloseHandle(squatter);
}

} // namespace
