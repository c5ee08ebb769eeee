/*
 * Drives monitors behind USB-to-I2C bridges through a Windows service. Each transfer signals the
 * service with a control code, then exchanges data over one of three named pipes.
 * EnumerateDisplays keeps bridge-model monitors and matches each to a bridge by its identity;
 * AttachToDisplays links graphics-driver displays whose EDID base block equals a kept record, and
 * later calls find the bridge through BridgeOf. Bus access is held by the driver lock plus the
 * service's "Lock" message, counted process-wide in g_bridgeLocks.
 */
#include "SMSCDriver.h"

#include "Display.h"
#include "EdidText.h"
#include "MonitorDeviceEdid.h"
#include "ScopedHandle.h"
#include "SdkLog.h"
#include "ServicePipe.h"

#include <winsvc.h>

#include <cstring>
#include <vector>

namespace {

constexpr const char* kBridgeApiName = "SMSC KESTREL API";
constexpr const char* kServiceName = "VmkService";
constexpr const char* kMessagePipe = "\\\\.\\pipe\\Vellmark_Service_Kestrel_Message";
constexpr const char* kWritePipe = "\\\\.\\pipe\\Vellmark_Service_Kestrel_Write";
constexpr const char* kReadPipe = "\\\\.\\pipe\\Vellmark_Service_Kestrel_Read";
// The service control codes, one per pipe; each transfer sends its code before it uses the pipe.
constexpr DWORD kWriteCode = 200;
constexpr DWORD kReadCode = 201;
constexpr DWORD kMessageCode = 202;
constexpr DWORD kPipeTimeoutMs = 35000;
// Up to 10 pipe attempts, 10 ms apart, follow a single control signal.
constexpr int kAttempts = 10;
constexpr DWORD kAttemptPauseMs = 10;
// Only SetupAPI positions 0 to 7 are examined.
constexpr int kMaxMonitorDevices = 8;
// Map keys run 0x10001, 0x20001, 0x30001 and so on, one for each kept monitor.
constexpr std::uint32_t kFirstKey = 0x10001;
constexpr std::uint32_t kKeyStep = 0x10000;
// Seeds the checksum, and SendCommandNoCrc drops it when it leads a message.
constexpr unsigned char kDdcAddress = 0x6E;
constexpr unsigned char kReadAddress = 0x6F;
constexpr int kDumpLimit = 256;
constexpr int kBridgeEdidBaseBlock = 128;
constexpr int kBridgeEdidReadSize = 256;
constexpr int kDriverNameCapacity = 30;

// The graphics drivers whose displays a bridge monitor may be linked to: the vendor drivers
// and the generic driver.
constexpr const char* kGraphicsDriverNames[] = {
    "INTEL API", "ATI3 API", "NV3 API", "INTEL DDC API", "INTEL NODDC API", "ATI3 DDC API",
    "ATI3 NODDC API", "NV3 DDC API", "NV3 NODDC API", "GDI API",
};

// Shared by every user of the driver in the process.
volatile LONG g_bridgeLocks = 0;

// XORs every byte into a seed of 0x6E; for {0x51, 0x82, 0x01, 0xDF} the running value goes 0x3F,
// 0xBD, 0xBC and ends at 0x63.
unsigned char Checksum(const unsigned char* bytes, int length)
{
    unsigned char check = kDdcAddress;
    for (int i = 0; i < length; ++i)
        check ^= bytes[i];
    return check;
}

bool IsGraphicsDriverDisplay(VMKSDK::IDisplay* display)
{
    // One byte longer than the length passed in and zero-filled, so a 30-character name stays
    // terminated.
    char name[kDriverNameCapacity + 1] = {};
    int length = kDriverNameCapacity;
    if (!display->GetDriverName(name, &length))
        return false;
    // Each listed name is compared exactly, with case.
    for (const char* known : kGraphicsDriverNames)
        if (std::strcmp(name, known) == 0)
            return true;
    return false;
}

} // namespace

CSMSCDriver::CSMSCDriver()
{
    SetApiName(kBridgeApiName);
    SetApiCode(kApiUsbI2cBridge);
}

CSMSCDriver::~CSMSCDriver()
{
    SdkLog::Print(g_pProtocolLog, 0, "[%s][%s]\n", kBridgeApiName, "CSMSCDriver::~CSMSCDriver");
}

// Same steps as LoadLib, then a 50 ms pause; the object is made with new and handed to the caller.
CSMSCDriver* CSMSCDriver::Create()
{
    auto* driver = new CSMSCDriver();
    driver->ReadBridgeCount();
    // The bridge count must be read first, because FindBridge tries bridges 1 to m_bridgeCount;
    // the service lock is held over the whole scan.
    driver->BridgeLock();
    driver->EnumerateDisplays();
    driver->BridgeUnlock();
    Sleep(50);
    return driver;
}

bool CSMSCDriver::LoadLib()
{
    ReadBridgeCount();
    BridgeLock();
    EnumerateDisplays();
    BridgeUnlock();
    return true;
}

void CSMSCDriver::ReadBridgeCount()
{
    char reply[128] = {};
    // Reset first, so a failed query leaves zero bridges and the scan finds none.
    m_bridgeCount = 0;
    // The buffer is passed one byte short, so its zeroed last byte keeps the reply terminated for
    // the %s log.
    if (QueryBridgeCount(reply, sizeof reply - 1))
        m_bridgeCount = ParseBridgeCount(reply, sizeof reply - 1);
    SdkLog::Print(g_pProtocolLog, 0, "[%s][%s] szResults %s\n", kBridgeApiName, "CSMSCDriver::LoadLib", reply);
    Sleep(200);
}

bool CSMSCDriver::UnloadLib()
{
    // Sent through the message pipe; the answer is true whatever the service replies.
    WriteMessageToService("Close");
    return true;
}

bool CSMSCDriver::GetCardInfo(int, sCardInfo* card)
{
    if (card) {
        *card = {};
        card->PciID = 0x1055;
        card->ChipID = 0xFACE;
        card->cardCount = 1;
    }
    return true;
}

int CSMSCDriver::GetDriverInfo(sDriverInfo* info)
{
    if (!info)
        return 0;
    std::memset(info->apiName, 0, sizeof info->apiName);
    // After the memset, copying at most size-1 bytes keeps the name terminated.
    std::strncpy(info->apiName, kBridgeApiName, sizeof info->apiName - 1);
    info->ApiCode = kApiUsbI2cBridge;
    info->DriverCaps = kDriverCapsUsbI2cBridge;
    return 1;
}

int CSMSCDriver::SignalService(DWORD code)
{
    ScopedServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    // The service is opened only when the manager opened; either failure answers 0 and logs the
    // error.
    ScopedServiceHandle service(manager.valid() ? OpenServiceA(manager.get(), kServiceName, SERVICE_USER_DEFINED_CONTROL)
                                                : nullptr);
    if (!service.valid()) {
        SdkLog::Print(g_pProtocolLog, 0, "[%s][%s] Open SCM failed with error %u", kBridgeApiName, "CSMSCDriver::SignalService",
                      static_cast<unsigned>(GetLastError()));
        return 0;
    }
    SERVICE_STATUS status{};
    // A refused control is only logged and the answer is still 1; TransferWithRetries ignores the
    // answer and tries the pipe anyway.
    if (!ControlService(service.get(), code, &status))
        SdkLog::Print(g_pProtocolLog, 0, "[%s][%s] Control Service failed with error %u", kBridgeApiName,
                      "CSMSCDriver::SignalService", static_cast<unsigned>(GetLastError()));
    return 1;
}

bool CSMSCDriver::TransferWithRetries(DWORD code, const char* pipe, const void* request, DWORD requestSize, void* reply,
                                      DWORD replyCapacity, DWORD* replied, int* attempt)
{
    SignalService(code);
    // The attempt number stays in *attempt for the caller's log; after ten failures *replied is
    // set to 0.
    for (*attempt = 1; *attempt <= kAttempts; ++*attempt) {
        if (TransactServicePipe(kServiceName, pipe, request, requestSize, reply, replyCapacity, replied,
                                kPipeTimeoutMs) == ERROR_SUCCESS)
            return true;
        Sleep(kAttemptPauseMs);
    }
    *replied = 0;
    return false;
}

int CSMSCDriver::WriteMessageToService(const char* text)
{
    SdkLog::Print(g_pProtocolLog, 0, "[%s][%s] \"%s\".", kBridgeApiName, "CSMSCDriver::WriteMessageToService", text);
    char reply[32] = {};
    DWORD replied = 0;
    int attempt = 0;
    // The text is sent without its terminating null, and the reply is not used.
    if (TransferWithRetries(kMessageCode, kMessagePipe, text, DWORD(std::strlen(text)), reply, sizeof reply, &replied,
                            &attempt)) {
        SdkLog::Print(g_pProtocolLog, 0, "...SUCCESS(retry=%d)\n", attempt);
        return 1;
    }
    SdkLog::Print(g_pProtocolLog, 0, "[%s][%s] Writing Message Failed\n.\n", kBridgeApiName,
                  "CSMSCDriver::WriteMessageToService");
    return 0;
}

int CSMSCDriver::QueryBridgeCount(char* reply, DWORD size)
{
    SdkLog::Print(g_pProtocolLog, 0, "[%s][%s] \"%s\".\n", kBridgeApiName, "CSMSCDriver::QueryBridgeCount", "EnumDisplays");
    DWORD replied = 0;
    int attempt = 0;
    // 12 is the length of "EnumDisplays", sent without its null; the reply is the text that
    // ParseBridgeCount reads.
    if (TransferWithRetries(kMessageCode, kMessagePipe, "EnumDisplays", 12, reply, size, &replied, &attempt)) {
        SdkLog::Print(g_pProtocolLog, 0, "...SUCCESS(retry=%d)\n", attempt);
        return 1;
    }
    SdkLog::Print(g_pProtocolLog, 0, "[%s][%s] Writing Message Failed\n.\n", kBridgeApiName, "CSMSCDriver::QueryBridgeCount");
    return 0;
}

int CSMSCDriver::WriteToService(int bridge, const unsigned char* bytes, int length, unsigned char* reply,
                                DWORD* replySize)
{
    // BridgeWriteRequest frames the bridge number and bytes; *replySize gives the reply capacity
    // going in and the received length coming out.
    const std::vector<unsigned char> request = BridgeWriteRequest(bridge, bytes, length);
    int attempt = 0;
    DWORD replied = 0;
    if (TransferWithRetries(kWriteCode, kWritePipe, request.data(), DWORD(request.size()), reply, *replySize, &replied,
                            &attempt)) {
        *replySize = replied;
        SdkLog::Print(g_pProtocolLog, 0, "...SUCCESS(retry=%d)\n", attempt);
        return 1;
    }
    *replySize = 0;
    SdkLog::Print(g_pProtocolLog, 0, "[%s][%s] Failed", kBridgeApiName, "CSMSCDriver::WriteToService");
    return 0;
}

int CSMSCDriver::ReadFromService(int bridge, unsigned char* buffer, DWORD* length, int address)
{
    // *length is the count asked for going in and the count received coming out, 0 on failure.
    const std::vector<unsigned char> request = BridgeReadRequest(bridge, int(*length), address);
    int attempt = 0;
    DWORD replied = 0;
    if (TransferWithRetries(kReadCode, kReadPipe, request.data(), DWORD(request.size()), buffer, *length, &replied,
                            &attempt)) {
        *length = replied;
        SdkLog::Print(g_pProtocolLog, 0, "...SUCCESS(retry=%d)\n", attempt);
        return 1;
    }
    *length = 0;
    SdkLog::Print(g_pProtocolLog, 0, "[%s][%s] Failed", kBridgeApiName, "CSMSCDriver::ReadFromService");
    return 0;
}

void CSMSCDriver::BridgeLock()
{
    // Every lock, nested or not, sends "Lock" to the service.
    const LONG count = InterlockedIncrement(&g_bridgeLocks);
    SdkLog::Print(g_pProtocolLog, 0, "[%s][%s] %d\n", kBridgeApiName, "CSMSCDriver::Lock", static_cast<int>(count));
    WriteMessageToService("Lock");
}

void CSMSCDriver::BridgeUnlock()
{
    const LONG count = InterlockedDecrement(&g_bridgeLocks);
    SdkLog::Print(g_pProtocolLog, 0, "[%s][%s] %d\n", kBridgeApiName, "CSMSCDriver::Unlock", static_cast<int>(count));
    // Only the unlock that brings the count below 1 sends "GPIO12_0", and the count is then forced
    // to 0; lock, lock, unlock, unlock counts 1, 2, 1, 0 and sends one such message.
    if (count < 1) {
        InterlockedExchange(&g_bridgeLocks, 0);
        WriteMessageToService("GPIO12_0");
    }
}

int CSMSCDriver::FindBridge(int count, const std::string& serial)
{
    // A monitor without a serial cannot be told apart from any other: it has no bridge.
    if (serial.empty())
        return 0;
    // Bridges are numbered from 1 and 0 means none; the first bridge whose identity serves the
    // serial wins.
    for (int bridge = 1; bridge <= count; ++bridge) {
        unsigned char status[100];
        DWORD statusSize = sizeof status;
        // The write's reply is not checked; only the read decides.
        WriteToService(bridge, kBridgeIdentityRequest, sizeof kBridgeIdentityRequest, status, &statusSize);
        // Pauses 200 ms between the identity request and its read, then 150 ms after the read.
        Sleep(200);
        unsigned char reply[kTableReadReplyMax] = {};
        DWORD length = sizeof reply;
        const bool read = ReadFromService(bridge, reply, &length, kReadAddress);
        Sleep(150);
        std::string identity;
        if (read && ReadBridgeIdentity(reply, length, identity) && BridgeServesSerial(identity, serial))
            return bridge;
    }
    return 0;
}

int CSMSCDriver::EnumerateDisplays()
{
    // The driver lock covers the whole scan and CAutoUnlock releases it on return; the map is
    // rebuilt from empty on each call.
    CDriver::Lock();
    CAutoUnlock unlock(this);
    m_bridgeMonitors.clear();
    std::uint32_t key = kFirstKey;
    for (int device = 1; device <= kMaxMonitorDevices; ++device) {
        std::vector<unsigned char> edid;
        // Device 1 reads SetupAPI position 0; a missing device or one whose EDID is under 128
        // bytes is skipped and takes no key.
        if (!ReadMonitorEdid(DWORD(device - 1), edid) || edid.size() < 128)
            continue;
        sBridgeInfo record{};
        GetPnPIdFromEdid(edid.data(), record.pnpText, sizeof record.pnpText);
        if (!IsBridgeMonitorModel(record.pnpText))
            continue;
        record.deviceNumber = device;
        record.present = 1;
        GetMonitorNameFromEdid(edid.data(), record.serialText, sizeof record.serialText);
        std::memcpy(record.edid, edid.data(), sizeof record.edid);
        // A monitor that matches no bridge is dropped, so keys stay consecutive among the kept
        // monitors.
        record.bridgeNumber = FindBridge(m_bridgeCount, record.serialText);
        if (record.bridgeNumber == 0)
            continue;
        m_bridgeMonitors[key] = record;
        key += kKeyStep;
        SdkLog::Print(g_pProtocolLog, 0, "Adding display: %s %s index: %d\n", record.pnpText, record.serialText, device);
    }
    return 1;
}

int CSMSCDriver::BridgeOf(VMKSDK::IDisplay* display)
{
    if (!display)
        return 0;
    // Starts zeroed; a bridge number of 0 makes every caller below refuse the display.
    sBridgeInfo block{};
    display->GetBridgeInfo(&block);
    return block.bridgeNumber;
}

bool CSMSCDriver::SendCommand(VMKSDK::IDisplay* display, const unsigned char* message, int length)
{
    const int bridge = BridgeOf(display);
    if (!bridge || !message || length <= 0)
        return false;
    CDriver::Lock();
    CAutoUnlock unlock(this);
    // Copies the message and appends the XOR checksum as its last byte; the reply goes into a
    // local buffer and is dropped.
    std::vector<unsigned char> framed(message, message + length);
    framed.push_back(Checksum(message, length));
    unsigned char reply[100];
    DWORD replySize = sizeof reply;
    return WriteToService(bridge, framed.data(), int(framed.size()), reply, &replySize) != 0;
}

bool CSMSCDriver::SendCommandNoCrc(VMKSDK::IDisplay* display, const unsigned char* message, int length)
{
    const int bridge = BridgeOf(display);
    if (!bridge || !message || length <= 0)
        return false;
    // A leading 0x6E is dropped before sending; a message that held only that byte is then
    // refused.
    if (message[0] == kDdcAddress) {
        ++message;
        --length;
    }
    if (length <= 0)
        return false;
    // Unlike SendCommand, this takes the service lock itself; the inner scope releases the driver
    // lock before BridgeUnlock runs.
    BridgeLock();
    bool written = false;
    {
        CDriver::Lock();
        CAutoUnlock unlock(this);
        unsigned char reply[100];
        DWORD replySize = sizeof reply;
        written = WriteToService(bridge, message, length, reply, &replySize) != 0;
    }
    BridgeUnlock();
    return written;
}

bool CSMSCDriver::SendCommandRaw(VMKSDK::IDisplay* display, const unsigned char* message, int length)
{
    // Takes the same path as SendCommand, checksum included.
    return SendCommand(display, message, length);
}

bool CSMSCDriver::GetData(VMKSDK::IDisplay* display, unsigned char* reply, int length)
{
    const int bridge = BridgeOf(display);
    if (!bridge || !reply || length <= 0)
        return false;
    CDriver::Lock();
    CAutoUnlock unlock(this);
    DWORD read = DWORD(length);
    // The service answers nothing when the monitor did not acknowledge the read.
    if (!ReadFromService(bridge, reply, &read) || read == 0)
        return false;
    // Logs at most 256 of the bytes received.
    SdkLog::PrintHex(g_pProtocolLog, int(read < kDumpLimit ? read : kDumpLimit), reply);
    return true;
}

int CSMSCDriver::DumpServiceReply(VMKSDK::IDisplay* display, unsigned char* buffer, int length)
{
    const int bridge = BridgeOf(display);
    if (!bridge || !buffer || length <= 0)
        return 0;
    CDriver::Lock();
    CAutoUnlock unlock(this);
    DWORD read = DWORD(length);
    // Unlike GetData, this reads from kReadAddress explicitly.
    if (!ReadFromService(bridge, buffer, &read, kReadAddress) || read == 0)
        return 0;
    SdkLog::PrintHex(g_pProtocolLog, int(read < kDumpLimit ? read : kDumpLimit), buffer);
    return 1;
}

int CSMSCDriver::DetectDDC(VMKSDK::IDisplay* display)
{
    static constexpr unsigned char kGetVcpVersion[] = {0x51, 0x82, 0x01, 0xDF};
    if (!BridgeOf(display))
        return 0;
    CDriver::Lock();
    CAutoUnlock unlock(this);
    // Three tries, each taking and releasing the service lock around one send and one read, with
    // 20 ms pauses.
    for (int attempt = 0; attempt < 3; ++attempt) {
        BridgeLock();
        Sleep(20);
        // Sends the four request bytes followed by the checksum 0x63.
        SendCommand(display, kGetVcpVersion, sizeof kGetVcpVersion);
        Sleep(20);
        unsigned char reply[28] = {};
        const bool read = GetData(display, reply, sizeof reply);
        BridgeUnlock();
        // Success needs 0x6E in reply byte 0, 0x02 in byte 2 and a value from 1 to 3 in byte 8;
        // the result is then set on the display, and on a CDisplay also recorded through
        // RecordDdcUsable.
        if (read && reply[0] == 0x6E && reply[2] == 0x02 && reply[8] >= 1 && reply[8] <= 3) {
            display->SetDDCResult(1);
            if (auto* base = dynamic_cast<CDisplay*>(display))
                base->RecordDdcUsable(true);
            return 1;
        }
    }
    return 0;
}

int CSMSCDriver::AttachToDisplays(VMKSDK::IDisplay* display)
{
    // Null displays and displays of other drivers are left alone and answer 1, as does an empty
    // map below.
    if (!display || !IsGraphicsDriverDisplay(display))
        return 1;
    CDriver::Lock();
    CAutoUnlock unlock(this);
    if (m_bridgeMonitors.empty())
        return 1;
    // Every display family answers its EDID here, whatever its vendor block holds.
    unsigned char edid[kBridgeEdidReadSize] = {};
    int size = kBridgeEdidReadSize;
    // Fewer than 128 EDID bytes answers 0.
    if (!display->GetEdid(edid, &size) || size < kBridgeEdidBaseBlock)
        return 0;
    for (const auto& [key, record] : m_bridgeMonitors) {
        // Only the 128-byte base block is compared; the first equal record is stored on the
        // display, and BridgeOf later reads its bridge from there.
        if (std::memcmp(record.edid, edid, kBridgeEdidBaseBlock) == 0) {
            display->SetBridgeInfo(&record);
            return 1;
        }
    }
    return 0;
}
