/*
 * Gives DDC/CI access to monitors through the Intel CUI server, either as raw I2C records or, when
 * only that path fails, through the server's MCCS calls. DetectDDC chooses the path: it probes raw
 * I2C first and, if only the MCCS probe succeeds, switches the driver, after which SendCommand and
 * GetData translate DDC/CI messages to MCCS calls. In MCCS mode, a Get VCP request is read at once
 * and stored in m_vcpReplies until GetData builds a DDC/CI reply from it. MCCS handles are either
 * opened for each use or taken from a cache shared with other processes, and capabilities strings
 * are built from MCCS code lists and cached per monitor id.
 */
#include "IntelDDCDriver.h"

#include "CapabilitiesLimit.h"
#include "DdcCiFrame.h"
#include "IntelCuiRecords.h"
#include "IntelDisplay.h"
#include "RuntimeSettings.h"
#include "SdkDebugLog.h"

#include <comdef.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

constexpr const char* kIntelDdcApiName = "INTEL DDC API";
constexpr std::uint32_t kI2cWrite = 2;
constexpr std::uint32_t kI2cRead = 1;
constexpr std::uint8_t kFormWithChecksum = 2;
constexpr std::uint8_t kFormAsGiven = 1;
constexpr std::uint32_t kMccsListCodes = 8;
constexpr std::uint32_t kMccsReadValue = 5;
constexpr std::uint32_t kMccsListValues = 9;
// The possible-values list has room for this many values.
constexpr std::uint32_t kMccsValuesRoom = 15;
// Listing the codes is tried at most 3 times, 500 ms apart, when the server reports an error or
// the list repeats a code.
constexpr int kCapStringAttempts = 3;
constexpr DWORD kCapStringRetryMs = 500;
// Pause after each MCCS read while building the capabilities string.
constexpr DWORD kMccsPauseMs = 50;

// Wide values for the codes whose values need three bytes.
ULONG widthOf(int code)
{
    // The width is passed to every MCCS get and set call, so a code missing here is read and
    // written as 2 bytes.
    return code == 0xAC || code == 0xC8 ? 3 : 2;
}

// Keys m_vcpReplies by monitor and code; for example, monitor 3 with code 0x10 gives 0x00030010.
// Only the code's low byte is kept.
std::uint32_t replyKey(std::uint32_t monitorId, int code)
{
    return monitorId << 16 | static_cast<std::uint32_t>(code & 0xFF);
}

// One I2C write record to the server; `failure` logs the server's error code.
bool writeI2c(ICUIExternal8* cui, IntelCui::sCuiI2CData& record, const char* failure)
{
    ULONG error = 0;
    GUID guid = IntelCui::kI2cGuid;
    // The whole record, 156 bytes, is sent under the I2C GUID; the server's error code is logged
    // only when the call fails.
    if (SUCCEEDED(cui->SetDeviceData(&guid, sizeof record, reinterpret_cast<BYTE*>(&record), &error)))
        return true;
    DebugLog(failure, static_cast<int>(error));
    return false;
}

} // namespace

CIntelDDCDriver::CIntelDDCDriver()
{
    SetApiName(kIntelDdcApiName);
}

CIntelDDCDriver::~CIntelDDCDriver()
{
    // Only the handles this driver opened are closed: the others belong to drivers of this or
    // other processes that still use them.
    ICUIExternal8* cui = AcquireInterface();
    // m_ownHandles holds only handles that openMccs put into the shared cache; each one has its
    // slot cleared even when no interface could be acquired to close it.
    for (const auto& [displayNumber, handle] : m_ownHandles) {
        if (cui && FAILED(cui->CloseMccs(handle)))
            DebugLog("[IntelDDCDriver::CloseMccs] Fail to close MCCS handle (%d).\n", static_cast<int>(handle));
        m_handleCache.ClearHandle(displayNumber, handle);
    }
    // The interface acquired above is released once every handle is handled; m_cui is not used
    // here.
    if (cui)
        cui->Release();
}

int CIntelDDCDriver::GetDriverInfo(sDriverInfo* info)
{
    return fillDriverInfo(info, kIntelDdcApiName);
}

bool CIntelDDCDriver::SendCommand(VMKSDK::IDisplay* display, const unsigned char* message, int length)
{
    Lock();
    CAutoUnlock unlock(this);
    // Once DetectDDC has switched to MCCS, messages are translated; otherwise they go out as raw
    // I2C.
    if (HasCapStringApi())
        return sendCommandMccs(display, message, length);
    return SendCommandRaw(display, message, length);
}

// Takes no lock itself; SendCommand and probe call it while the lock is held.
bool CIntelDDCDriver::SendCommandRaw(VMKSDK::IDisplay* display, const unsigned char* message, int length)
{
    sIntelVendorInfo block{};
    if (!blockOf(display, block) || !message || length <= 0)
        return false;
    if (!m_cui) {
        DebugLog("[IntelDDCDriver::SendCommandRaw] SendCommandRaw is not supported.\n");
        return false;
    }
    // The payload is the message after its source byte 0x51; its checksum starts from
    // 0x6E ^ 0x51 as the wire's does.
    const unsigned char* payload = message[0] == DdcCi::kHostSource ? message + 1 : message;
    const int payloadLength = message[0] == DdcCi::kHostSource ? length - 1 : length;
    if (payloadLength > kRawPayloadLimit)
        return false;
    IntelCui::sCuiI2CData record{};
    record.monitorId = block.monitorId;
    record.operation = kI2cWrite;
    record.size = static_cast<std::uint32_t>(payloadLength);
    // The source byte stripped from the payload travels as the offset, and the display's write
    // address travels as the address.
    record.address = DdcCi::kDisplayWrite;
    record.offset = DdcCi::kHostSource;
    record.one = 1;
    record.form = kFormWithChecksum;
    std::memcpy(record.data, payload, static_cast<size_t>(payloadLength));
    // Example: message 51 82 01 10 gives payload 82 01 10, size 3, and the checksum in data[3],
    // one past the payload.
    record.data[payloadLength] =
        DdcCi::Checksum(DdcCi::kHostChecksumSeed ^ DdcCi::kHostSource, payload, static_cast<size_t>(payloadLength));
    return writeI2c(m_cui, record, "[IntelDDCDriver::SendCommandRaw] SendCommandRaw failed with error %d.\n");
}

bool CIntelDDCDriver::SendCommandNoCrc(VMKSDK::IDisplay* display, const unsigned char* message, int length)
{
    Lock();
    CAutoUnlock unlock(this);
    sIntelVendorInfo block{};
    // The first byte is the I2C address and the rest is sent with no checksum, so a message of
    // length n writes n-1 bytes, and these must fit the 131-byte data.
    if (!blockOf(display, block) || !message || length < 1 || length - 1 > static_cast<int>(sizeof(IntelCui::sCuiI2CData::data)))
        return false;
    if (!m_cui) {
        DebugLog("[IntelDriver::SendCommandNoCrc] SendCommandNoCrc is not supported.\n");
        return false;
    }
    IntelCui::sCuiI2CData record{};
    record.monitorId = block.monitorId;
    record.operation = kI2cWrite;
    record.size = static_cast<std::uint32_t>(length - 1);
    record.address = message[0];
    record.one = 1;
    record.form = kFormAsGiven;
    std::memcpy(record.data, message + 1, static_cast<size_t>(length - 1));
    return writeI2c(m_cui, record, "[IntelDDCDriver::SendCommandNoCrc] SendCommandNoCrc failed with error %d.\n");
}

bool CIntelDDCDriver::GetData(VMKSDK::IDisplay* display, unsigned char* reply, int length)
{
    Lock();
    CAutoUnlock unlock(this);
    if (!reply || length <= 0)
        return false;
    // In MCCS mode, the reply is built from a stored or freshly read value instead of an I2C read.
    if (HasCapStringApi())
        return getDataMccs(display, reply, length);
    sIntelVendorInfo block{};
    if (!blockOf(display, block))
        return false;
    if (!m_cui) {
        std::printf("[IntelDDCDriver::GetData] GetData is not supported.\n");
        return false;
    }
    IntelCui::sCuiI2CData record{};
    record.monitorId = block.monitorId;
    record.operation = kI2cRead;
    // At most kReplyLimit bytes are requested, even when the caller's buffer is larger.
    record.size = static_cast<std::uint32_t>(std::min(length, kReplyLimit));
    // The caller presets reply[0] with the address to read from, as probe and awaitRawReply do.
    record.address = reply[0];
    record.one = 1;
    record.form = kFormWithChecksum;
    ULONG error = 0;
    GUID guid = IntelCui::kI2cGuid;
    try {
        // A failed call surfaces as _com_error from check and ends the read as a failure.
        check(m_cui->GetDeviceData(&guid, sizeof record, reinterpret_cast<BYTE*>(&record), &error));
    } catch (const _com_error&) {
        DebugLog("[IntelDDCDriver::GetData] GetData Failed with error %d.\n", static_cast<int>(error));
        return false;
    }
    // The size comes from the server: never more than the record holds or the caller has room for.
    const int size = std::min({static_cast<int>(record.size), kReplyLimit, length});
    // The whole buffer is zeroed first, so bytes past the returned size never keep the preset
    // address or stale data.
    std::memset(reply, 0, static_cast<size_t>(length));
    std::memcpy(reply, record.data, static_cast<size_t>(size));
    return true;
}

bool CIntelDDCDriver::probe(VMKSDK::IDisplay* display, bool throughMccs)
{
    static constexpr unsigned char kVersionRequest[] = {0x51, 0x82, 0x01, DdcCi::kVcpVersionCode};
    // Sends Get VCP for the version code up to kDetectAttempts times and accepts the monitor once
    // a reply carries a major version from 1 to 3.
    for (int attempt = 0; attempt < kDetectAttempts; ++attempt) {
        // The preset matches what GetData and getDataMccs read: the read address at byte 0 and the
        // version code at byte 3.
        unsigned char reply[kProbeReplyLength] = {DdcCi::kDisplayRead, 0, 0, DdcCi::kVcpVersionCode};
        if (throughMccs)
            sendCommandMccs(display, kVersionRequest, sizeof kVersionRequest);
        else
            SendCommandRaw(display, kVersionRequest, sizeof kVersionRequest);
        Sleep(kDetectPauseMs);
        const bool read = throughMccs ? getDataMccs(display, reply, sizeof reply) : awaitRawReply(display, reply);
        // Byte 8 is the high byte of the current value: the MCCS major version.
        if (read && reply[8] >= 1 && reply[8] <= 3)
            return true;
    }
    return false;
}

bool CIntelDDCDriver::awaitRawReply(VMKSDK::IDisplay* display, unsigned char (&reply)[kProbeReplyLength])
{
    // A slow monitor hands nothing over, or the null message, until its reply is ready; a new
    // request meanwhile would be refused, so it is read again after Get VCP's waits instead.
    const auto handedOver = [&] {
        return GetData(display, reply, kProbeReplyLength) &&
               !(reply[0] == DdcCi::kDisplayWrite && reply[1] == DdcCi::kLengthFlag);
    };
    // The first read happens at once; after the failed read k, it waits kSettleDelayMs plus k
    // times kRetryStepMs, so at most kGetVcpAttempts reads are made.
    for (int read = 1; !handedOver(); ++read) {
        if (read >= CDisplay::kGetVcpAttempts)
            return false;
        // GetData zeroed the buffer, so the read address and code are set again before the next
        // read.
        std::memset(reply, 0, kProbeReplyLength);
        reply[0] = DdcCi::kDisplayRead;
        reply[3] = DdcCi::kVcpVersionCode;
        Sleep(CDisplay::kSettleDelayMs + static_cast<DWORD>(read) * CDisplay::kRetryStepMs);
    }
    return true;
}

int CIntelDDCDriver::DetectDDC(VMKSDK::IDisplay* display)
{
    Lock();
    CAutoUnlock unlock(this);
    CIntelDisplay* intel = intelDisplayOf(display);
    if (!intel)
        return 0;
    // MCCS is probed only when the raw probe fails.
    bool found = probe(display, false);
    if (!found && probe(display, true)) {
        // From now on every request of this driver goes through MCCS.
        SetCapStringApi(1);
        found = true;
    }
    if (!found)
        return 0;
    // The display records the result only on success; a failed detection leaves it unchanged.
    intel->RecordDdcUsable(true);
    intel->SetDDCResult(1);
    return 1;
}

bool CIntelDDCDriver::sendCommandMccs(VMKSDK::IDisplay* display, const unsigned char* message, int length)
{
    sIntelVendorInfo block{};
    if (!blockOf(display, block) || !message || length <= 0)
        return false;
    // Bytes past kMccsMessageLimit are ignored. The layout is: 0 source, 1 length, 2 opcode, 3 VCP
    // code, and 4 to 5 the Set VCP value.
    const int size = std::min(length, kMccsMessageLimit);
    // A message without a VCP code (a null message, "save current settings") has no MCCS form:
    // nothing reaches the monitor, so it is not a success.
    if (size <= 3)
        return false;
    const unsigned char opcode = message[2];
    const int code = message[3];
    if (opcode == DdcCi::kGetVcp) {
        int type = 0;
        int current = 0;
        int maximum = 0;
        if (!GetRange(display, code, &type, &current, &maximum))
            return false;
        // The value is read now and kept for the matching GetData; a second Get VCP for the same
        // monitor and code replaces it first.
        m_vcpReplies[replyKey(block.monitorId, code)] = {static_cast<ULONG>(maximum), static_cast<ULONG>(type),
                                                         static_cast<ULONG>(current)};
        return true;
    }
    if (opcode == DdcCi::kCapabilitiesRequest) {
        DebugLog("[CIntelDriver::SendCommand] Capability string is only supported through high level API.\n");
        return false;
    }
    // Only Set VCP has an MCCS call; any other request cannot reach the monitor this way.
    if (opcode != DdcCi::kSetVcp || size < 6) {
        DebugLog("[CIntelDriver::SendCommand] opcode 0x%02X has no MCCS translation.\n", opcode);
        return false;
    }
    // The value is big-endian: bytes 0x01 0x2C give 300.
    return sendVcpCommand(display, code, message[4] * 256 + message[5]);
}

bool CIntelDDCDriver::getDataMccs(VMKSDK::IDisplay* display, unsigned char* reply, int length)
{
    sIntelVendorInfo block{};
    // reply must hold at least the four preset bytes; reply[2] and reply[3] say what is asked for.
    if (!blockOf(display, block) || length < 4)
        return false;
    if (reply[2] == DdcCi::kCapabilitiesReply) {
        DebugLog("[CIntelDriver::GetData] Capability string is only supported through high level API.\n");
        return false;
    }
    const int code = reply[3];
    VcpReply value{};
    const auto stored = m_vcpReplies.find(replyKey(block.monitorId, code));
    // A stored reply is used once and then erased; without one, the value is read now.
    if (stored != m_vcpReplies.end()) {
        value = stored->second;
        m_vcpReplies.erase(stored);
    } else {
        int type = 0;
        int current = 0;
        int maximum = 0;
        if (!GetRange(display, code, &type, &current, &maximum))
            return false;
        value = {static_cast<ULONG>(maximum), static_cast<ULONG>(type), static_cast<ULONG>(current)};
    }
    // Laid out as the display's Get VCP reply: length byte 0x88 for 8 data bytes, result 0x00,
    // code, type, then maximum and current high byte first; for example, maximum 100 and current
    // 50 give 00 64 00 32.
    const unsigned char built[10] = {DdcCi::kDisplayWrite,
                                     0x88,
                                     DdcCi::kGetVcpReply,
                                     0x00,
                                     static_cast<unsigned char>(code),
                                     static_cast<unsigned char>(value.type),
                                     static_cast<unsigned char>(value.maximum >> 8),
                                     static_cast<unsigned char>(value.maximum),
                                     static_cast<unsigned char>(value.current >> 8),
                                     static_cast<unsigned char>(value.current)};
    std::memset(reply, 0, static_cast<size_t>(length));
    // A buffer shorter than 10 bytes gets only the first bytes; probe's byte 8 needs at least 9.
    std::memcpy(reply, built, std::min(sizeof built, static_cast<size_t>(length)));
    return true;
}

bool CIntelDDCDriver::GetRange(VMKSDK::IDisplay* display, int code, int* type, int* current, int* maximum)
{
    Lock();
    CAutoUnlock unlock(this);
    sIntelVendorInfo block{};
    if (!type || !current || !maximum || !blockOf(display, block))
        return false;
    *type = 0;
    *current = 0;
    *maximum = 0;
    if (!m_cui) {
        DebugLog("[IntelDDCDriver::GetRange] MCCS is not supported.\n");
        return false;
    }
    // openMccs may return the shared cached handle, which closeMccs then leaves open.
    ULONG handle = 0;
    if (!openMccs(block.displayNumber, &handle, code))
        return false;
    const ULONG width = widthOf(code);
    ULONG values[3] = {};
    ULONG error = 0;
    try {
        check(m_cui->GetMccsMaximum(handle, static_cast<ULONG>(code), width, &values[0], &error));
        check(m_cui->GetMccsType(handle, static_cast<ULONG>(code), width, &values[1], &error));
        check(m_cui->GetMccsValue(handle, static_cast<ULONG>(code), width, &values[2], &error));
    } catch (const _com_error&) {
        DebugLog("[CIntelDDCDriver::GetRange] failed to access Intel API. Error code: 0x%04X.\n",
                 static_cast<unsigned>(error));
        closeMccs(block.displayNumber, handle, false);
        return false;
    }
    // The outputs are written only after all three reads succeed, so a failure leaves them at 0.
    closeMccs(block.displayNumber, handle, false);
    *maximum = static_cast<int>(values[0]);
    *type = static_cast<int>(values[1]);
    *current = static_cast<int>(values[2]);
    return true;
}

bool CIntelDDCDriver::sendVcpCommand(VMKSDK::IDisplay* display, int code, int value)
{
    Lock();
    CAutoUnlock unlock(this);
    sIntelVendorInfo block{};
    if (!blockOf(display, block))
        return false;
    if (!m_cui) {
        DebugLog("[IntelDDCDriver::SendVCPCommand] MCCS is not supported.\n");
        return false;
    }
    ULONG handle = 0;
    if (!openMccs(block.displayNumber, &handle, code))
        return false;
    ULONG error = 0;
    try {
        // The value is sent with the code's width: 3 bytes for 0xAC and 0xC8, 2 bytes for the
        // rest.
        check(m_cui->SetMccsValue(handle, static_cast<ULONG>(code), widthOf(code), static_cast<ULONG>(value), &error));
    } catch (const _com_error&) {
        DebugLog("[CIntelDDCDriver::SendVCPCommand] failed to access Intel API. Error code: 0x%04X.\n",
                 static_cast<unsigned>(error));
        closeMccs(block.displayNumber, handle, false);
        return false;
    }
    closeMccs(block.displayNumber, handle, false);
    return true;
}

bool CIntelDDCDriver::answersFor(ULONG handle, int probeCode)
{
    ULONG type = 0;
    ULONG error = 0;
    // The type read is discarded; only whether the call succeeds counts.
    return SUCCEEDED(m_cui->GetMccsType(handle, static_cast<ULONG>(probeCode), widthOf(probeCode), &type, &error));
}

bool CIntelDDCDriver::openMccs(int displayNumber, ULONG* handle, int probeCode)
{
    // Whoever made the shared section writes its slots: a value there is used only once the
    // library has taken it.
    const ULONG cached = m_handleCache.Handle(displayNumber);
    if (cached && answersFor(cached, probeCode)) {
        DebugLog("[IntelDDCDriver::OpenMccs] return cached mccs handle: %d\n", static_cast<int>(cached));
        *handle = cached;
        return true;
    }
    std::uint32_t monitorId = 0;
    try {
        // displayNumber counts from 1; at() turns 0, or a number past the list, into a logged
        // failure.
        monitorId = m_monitorIds.at(static_cast<size_t>(displayNumber - 1));
    } catch (const std::out_of_range& error) {
        DebugLog("[IntelDDCDriver::OpenMccs] Invalid Monitor ID(%s): %X\n", error.what(),
                 static_cast<unsigned>(displayNumber));
        return false;
    }
    ULONG error = 0;
    try {
        check(m_cui->OpenMccs(monitorId, handle, &error));
    } catch (const _com_error&) {
        DebugLog("[IntelDDCDriver::OpenMccs] Fail to open MCCS, Error Code: %d.\n", static_cast<int>(error));
        return false;
    }
    if (cached) {
        if (!answersFor(*handle, probeCode)) {
            // The library refuses the code, not the cached handle: that one stays, and the use
            // fails as it would have.
            m_cui->CloseMccs(*handle);
            *handle = cached;
            return true;
        }
        DebugLog("[IntelDDCDriver::OpenMccs] dropped cached mccs handle %d, which the library does not know\n",
                 static_cast<int>(cached));
        // The fresh handle answers where the cached one did not, so the cached one is stale: its
        // slot is cleared and the fresh handle may take it below.
        m_handleCache.ClearHandle(displayNumber, cached);
    }
    // Only displays with a slot keep their handle in the shared cache, and m_ownHandles lets the
    // destructor close it; every other handle is closed after its use.
    if (m_handleCache.KeepsHandles() && CIntelMccsHandleCache::SlotOf(displayNumber)) {
        m_handleCache.SetHandle(displayNumber, *handle);
        m_ownHandles[displayNumber] = *handle;
    }
    return true;
}

bool CIntelDDCDriver::closeMccs(int displayNumber, ULONG handle, bool force)
{
    // A cached handle stays open for the next use, here or in another process.
    if (!force && m_handleCache.KeepsHandles() && m_handleCache.Handle(displayNumber) == handle)
        return false;
    // Reached when forced, or when the handle is not the cached one.
    const HRESULT result = m_cui->CloseMccs(handle);
    if (FAILED(result))
        DebugLog("[IntelDDCDriver::CloseMccs] Fail to close MCCS handle (%d).\n", static_cast<int>(handle));
    m_handleCache.ClearHandle(displayNumber, handle);
    m_ownHandles.erase(displayNumber);
    // Any success code other than S_OK is reported as false.
    return result == S_OK;
}

bool CIntelDDCDriver::generateCapString(int displayNumber, std::string& text)
{
    Lock();
    CAutoUnlock unlock(this);
    if (displayNumber < 1 || static_cast<size_t>(displayNumber) > m_monitorIds.size()) {
        DebugLog("[IntelDDCDriver::GenerateCapString] Invalid Monitor ID(%s): %X\n", "invalid vector subscript",
                 static_cast<unsigned>(displayNumber));
        return false;
    }
    if (!m_cui)
        return false;
    const std::uint32_t monitorId = m_monitorIds[static_cast<size_t>(displayNumber - 1)];
    ULONG handle = 0;
    // A capabilities string reads no single code: the handle is tried with the VCP version, which
    // every MCCS monitor answers.
    if (!openMccs(displayNumber, &handle, DdcCi::kVcpVersionCode))
        return false;
    GUID guid = IntelCui::kMccsGuid;
    // Each failure after the handle is opened closes it, unless it is cached, before returning.
    auto fail = [&] {
        closeMccs(displayNumber, handle, false);
        DebugLog("[IntelDDCDriver::GenerateCapString] Fail to get Capability String for Monitor %d.\n", displayNumber);
        return false;
    };

    std::vector<std::uint32_t> codes;
    std::vector<std::uint32_t> previous;
    bool repeated = false;
    int attempt = 1;
    // Lists the codes again after a server error before the last try, or when the list repeats a
    // code; on the last try the list is taken as it came.
    for (; attempt <= kCapStringAttempts; ++attempt) {
        IntelCui::sCuiMccsData list{};
        list.operation = kMccsListCodes;
        list.handle = handle;
        list.monitorId = monitorId;
        ULONG error = 0;
        if (FAILED(m_cui->GetDeviceData(&guid, sizeof list, reinterpret_cast<BYTE*>(&list), &error)))
            return fail();
        if (error != 0 && attempt < kCapStringAttempts) {
            DebugLog("[IntelDDCDriver::GenerateCapString] MCCS_GET_SUPPORTED return invalid value. nRetry=%d", attempt);
            Sleep(kCapStringRetryMs);
            continue;
        }
        // The count comes from the server: never more than the list holds.
        const size_t count = std::min<size_t>(list.count, std::size(list.codes));
        codes.assign(list.codes, list.codes + count);
        std::vector<std::uint32_t> sorted = codes;
        std::sort(sorted.begin(), sorted.end());
        // A sorted copy exposes repeats: 10 12 10 sorts to 10 10 12.
        repeated = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
        if (!repeated || attempt == kCapStringAttempts)
            break;
        DebugLog("[IntelDriver::GenerateCapString] invalid VCP cmd founded. nRetry=%d", attempt);
        // previous is empty on the first try, so this can stop the loop only from the second try
        // on.
        if (codes == previous)
            break; // the monitor says the same twice: take it as it is
        previous = codes;
        Sleep(kCapStringRetryMs);
    }

    char registryPath[kCurrDispRegPathCapacity] = {};
    if (GetCurrDispRegPath(registryPath) && registryPath[0])
        SetReEnumCapString(repeated && attempt >= kCapStringAttempts ? 1 : 0, registryPath);

    text = "VCP(";
    int major = 1;
    int minor = 0;
    std::vector<std::uint32_t> seen;
    // Each code is written once, in the order first seen.
    for (std::uint32_t code : codes) {
        if (std::find(seen.begin(), seen.end(), code) != seen.end())
            continue;
        seen.push_back(code);
        // Only the version code sets mccs_ver; without it, the string says 1.0.
        if (code == DdcCi::kVcpVersionCode) {
            IntelCui::sCuiMccsData version{};
            version.operation = kMccsReadValue;
            version.handle = handle;
            version.monitorId = monitorId;
            version.code = code;
            version.two = 2;
            ULONG error = 0;
            if (FAILED(m_cui->GetDeviceData(&guid, sizeof version, reinterpret_cast<BYTE*>(&version), &error)))
                return fail();
            major = version.major;
            minor = version.minor;
            Sleep(kMccsPauseMs);
        }
        char number[8];
        // Example: codes 10 (values 1, 2) and DF give VCP(10(01 02 ) DF(...) ) mccs_ver(2.1); a
        // failed value list leaves the bare code followed by a space.
        std::snprintf(number, sizeof number, "%02X", static_cast<unsigned>(code & 0xFF));
        text += number;
        IntelCui::sCuiMccsData values{};
        values.operation = kMccsListValues;
        values.handle = handle;
        values.monitorId = monitorId;
        values.code = code;
        values.valueLimit = kMccsValuesRoom;
        ULONG error = 0;
        const HRESULT listed = m_cui->GetDeviceData(&guid, sizeof values, reinterpret_cast<BYTE*>(&values), &error);
        Sleep(kMccsPauseMs);
        if (SUCCEEDED(listed)) {
            text += "(";
            const size_t count = std::min<size_t>(values.count, std::size(values.values));
            for (size_t i = 0; i < count; ++i) {
                std::snprintf(number, sizeof number, "%02X ", static_cast<unsigned>(values.values[i] & 0xFF));
                text += number;
            }
            text += ")";
        }
        text += " ";
    }
    text += ") mccs_ver(" + std::to_string(major) + "." + std::to_string(minor) + ")";
    closeMccs(displayNumber, handle, false);
    // Later capString calls for this monitor return the stored text without asking the monitor
    // again.
    m_capStrings[monitorId] = text;
    return true;
}

bool CIntelDDCDriver::capString(VMKSDK::IDisplay* display, std::string& text)
{
    sIntelVendorInfo block{};
    if (!blockOf(display, block))
        return false;
    const auto found = m_capStrings.find(block.monitorId);
    // An empty stored string counts as absent and is generated again.
    if (found != m_capStrings.end() && !found->second.empty()) {
        text = found->second;
        return true;
    }
    return generateCapString(block.displayNumber, text);
}

int CIntelDDCDriver::GetCapStringSize(VMKSDK::IDisplay* display, int* size)
{
    Lock();
    CAutoUnlock unlock(this);
    std::string text;
    if (!size || !capString(display, text))
        return 0;
    *size = static_cast<int>(text.size());
    DebugLog("[IntelDDCDriver::GetCapStringSize] cap string size %d.\n", *size);
    return 1;
}

int CIntelDDCDriver::GetCapString(VMKSDK::IDisplay* display, char* text)
{
    Lock();
    CAutoUnlock unlock(this);
    std::string generated;
    if (!text || !capString(display, generated))
        return 0;
    // The caller's buffer holds the longest string the SDK takes and its terminator; a longer
    // one is refused, not cut.
    if (generated.size() > static_cast<size_t>(kCapabilitiesTextLimit))
        return 0;
    std::memcpy(text, generated.data(), generated.size());
    text[generated.size()] = '\0';
    return 1;
}
