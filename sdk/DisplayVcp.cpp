// The display base's DDC/CI protocol: Get and Set VCP Feature with their retries and delays, and
// the raw reads and writes the capabilities reader and the families use.
#include "Display.h"

#include "DdcCiFrame.h"
#include "DisplayCacheSection.h"
#include "Driver.h"
#include "PowerConsumptionEmulation.h"
#include "SdkLog.h"

#include <cstring>

namespace {

constexpr int kVcpBufferSize = 300;
constexpr int kGetVcpRequestLength = 10;
constexpr int kGetVcpReplyLength = 12;
// A whole Get VCP reply: source, length, eight payload bytes, checksum.
constexpr int kGetVcpReplyFrame = 11;
constexpr int kGetVcpPayload = 8;
constexpr int kReplyReads = 6;
constexpr int kPackedAttempts = 4;
constexpr DWORD kPackedReplyDelayMs = 100;
constexpr int kPackedReplyLength = 20;
// A number the protocol log shows with every command sent.
constexpr int kSendCommandTag = 2236440;

// Codes that reach the monitor even before DDC/CI was detected.
bool isPowerConsumptionCode(int code)
{
    return code == 0xF0 || code == 0xEF;
}

void buildGetVcpRequest(unsigned char* request, int code)
{
    request[0] = DdcCi::kHostSource;
    request[1] = DdcCi::kLengthFlag | 2;
    request[2] = DdcCi::kGetVcp;
    request[3] = static_cast<unsigned char>(code);
}

} // namespace

bool CDisplay::isValidVcpReply(const unsigned char* reply, int length, int code) const
{
    if (length < kGetVcpReplyFrame - 1)
        return false;
    if (reply[0] == DdcCi::kDisplayRead && reply[1] == 0xFF)
        return false; // nothing answered
    if ((reply[1] & 0x7F) != kGetVcpPayload || reply[2] != DdcCi::kGetVcpReply || reply[4] != code)
        return false;
    // Where the transport delivers the checksum, a corrupted reply must not become a value.
    if (m_driver && m_driver->DeliversReplyChecksum())
        return length >= kGetVcpReplyFrame && reply[0] == DdcCi::kDisplayWrite &&
               DdcCi::Checksum(DdcCi::kReplyChecksumSeed, reply, kGetVcpReplyFrame - 1) == reply[kGetVcpReplyFrame - 1];
    return true;
}

BOOL CDisplay::getRange(int code, int* type, int* maximum, int* current, unsigned char* request, int* requestLength,
                        unsigned char* reply, int* replyLength)
{
    if (!m_driver)
        return FALSE;
    SdkLog::Print(g_pCallLog, 5, "Function getRange, Command 0x%x\n", code);
    if (!type || !maximum || !current || code < 0 || code > 255 || !request || !requestLength || *requestLength < 4 ||
        !reply || !replyLength || *replyLength < kGetVcpReplyFrame) {
        SdkLog::Print(g_pCallLog, 0, "Leaving getRange with Err Bad args\n");
        return FALSE;
    }
    buildGetVcpRequest(request, code);
    *requestLength = 4;
    SdkLog::Print(g_pProtocolLog, 5, "Using PortNo: 0x%x Command: 0x%x\n", port(), code);

    if (!isPowerConsumptionCode(code) && m_ddcResult == 0) {
        // Nothing is sent to a monitor without DDC/CI; the outputs say so with type 0xFF.
        reply[5] = 0xFF;
        *type = 0xFF;
        *maximum = reply[6] << 8 | reply[7];
        *current = reply[8] << 8 | reply[9];
        return FALSE;
    }
    // A monitor hands its reply over once: an early read is not acknowledged and a read after
    // a lost reply gets the null message. So every attempt repeats the whole exchange, the
    // request and then the read, after a pause that grows by a step each time, and waits that
    // step longer for the reply, for a monitor slower than the standard's 40 ms.
    bool sent = false;
    bool answered = false;
    for (int attempt = 0; attempt < kGetVcpAttempts && !answered; ++attempt) {
        if (attempt > 0)
            Sleep(attempt * kRetryStepMs);
        if (!SendCommand(request, *requestLength)) {
            SdkLog::Print(g_pCallLog, 0, "SENDCOMMAND failed\n");
            continue;
        }
        sent = true;
        Sleep(kSettleDelayMs);
        Sleep(kSettleDelayMs);
        std::memset(reply, 0, *replyLength);
        reply[3] = static_cast<unsigned char>(code);
        if (attempt > 0)
            Sleep(attempt * kRetryStepMs);
        int length = *replyLength;
        const BOOL read = GetData(reply, &length);
        SdkLog::Print(g_pProtocolLog, 5, "Get Range Command 0x%X : Port 0x%x;\n", code, port());
        if (!read) {
            SdkLog::Print(g_pCallLog, 0, isPowerConsumptionCode(code) ? "deviceIOControl GETDATA failed\n"
                                                                       : "GETDATA failed\n");
            continue;
        }
        if (!isValidVcpReply(reply, length, code))
            continue; // a null message, a wrong echo or a corrupted reply: ask again
        // A result code other than 0 (an unsupported code) will not change by asking again.
        if (reply[3] != 0)
            break;
        answered = true;
    }
    if (!sent) {
        SdkLog::Print(g_pCallLog, 0, "Leaving getRange with Error\n");
        return FALSE;
    }
    if (!answered) {
        *type = 0;
        *maximum = 0;
        *current = 0;
        return FALSE;
    }
    *type = reply[5];
    *maximum = reply[6] << 8 | reply[7];
    *current = reply[8] << 8 | reply[9];
    return TRUE;
}

BOOL CDisplay::GetVCP(int code, int* type, int* maximum, int* current)
{
    unsigned char request[kVcpBufferSize] = {};
    unsigned char reply[kVcpBufferSize] = {};
    int requestLength = kGetVcpRequestLength;
    int replyLength = kGetVcpReplyLength;
    return getRange(code, type, maximum, current, request, &requestLength, reply, &replyLength);
}

BOOL CDisplay::SetVCP(int code, int value, unsigned char* message, int* length)
{
    if (!m_driver || !message || !length)
        return FALSE;
    message[0] = DdcCi::kHostSource;
    message[1] = DdcCi::kLengthFlag | 4;
    message[2] = DdcCi::kSetVcp;
    message[3] = static_cast<unsigned char>(code);
    message[4] = static_cast<unsigned char>(value >> 8);
    message[5] = static_cast<unsigned char>(value);
    *length = 6;
    if (isPowerConsumptionCode(code)) {
        BOOL emulated = FALSE;
        if (emulatePowerConsumption(code, value, &emulated))
            return emulated;
    } else if (!ddcUsable()) {
        return FALSE;
    }
    SdkLog::Print(g_pProtocolLog, 5, "DisplayNumber is:%d\n", m_displayIndex);
    SdkLog::Print(g_pProtocolLog, 5, "Send Data Port:0x%x\n", port());
    return m_driver->SendCommand(this, message, *length);
}

DWORD CDisplay::GetVCPPacked(int code)
{
    if (code < 0 || code > 255)
        return 0;
    unsigned char buffer[kVcpBufferSize] = {};
    bool sent = false;
    for (int attempt = 0; attempt < kPackedAttempts; ++attempt) {
        if (attempt > 0)
            Sleep(2 * kRetryStepMs);
        buildGetVcpRequest(buffer, code);
        if (ddcUsable()) {
            SdkLog::Print(g_pProtocolLog, 5, "Get VCP Control:0x%x Port No:0x%x\n", code, port());
            SdkLog::PrintHex(g_pProtocolLog, 4, buffer);
            if (SendCommand(buffer, 4)) {
                sent = true;
                Sleep(kPackedReplyDelayMs);
            }
        }
        if (!sent)
            continue;
        int length = kPackedReplyLength;
        std::memset(buffer, 0, length);
        if (!GetVCPReply(buffer, &length))
            continue;
        if (!isValidVcpReply(buffer, length, code))
            continue;
        if (buffer[3] != 0)
            return 0; // the monitor does not have the code
        return static_cast<DWORD>(buffer[6]) << 24 | static_cast<DWORD>(buffer[7]) << 16 |
               static_cast<DWORD>(buffer[8]) << 8 | buffer[9];
    }
    return 0;
}

BOOL CDisplay::GetVCPReply(unsigned char* buffer, int* length)
{
    if (!m_driver || !buffer || !length)
        return FALSE;
    SdkLog::Print(g_pCallLog, 5, "Entering GetVCPReply\n");
    if (!ddcUsable()) {
        SdkLog::Print(g_pCallLog, 5, "Leaving GetVCPReply\n");
        return FALSE;
    }
    SdkLog::Print(g_pProtocolLog, 5, "Get Data Port:0x%x\n", port());
    SdkLog::Print(g_pProtocolLog, 5, "Received Data\n");
    Sleep(0);
    for (int read = 0; read < kReplyReads; ++read) {
        int got = *length;
        if (GetData(buffer, &got)) {
            SdkLog::PrintHex(g_pProtocolLog, *length ? *length : got, buffer);
            *length = got;
            SdkLog::Print(g_pCallLog, 5, "Leaving GetVCPReply\n");
            return TRUE;
        }
        SdkLog::Print(g_pCallLog, 0, "Leaving GetVCPReply with Error\n");
    }
    return FALSE;
}

BOOL CDisplay::SendDDCCommand(const unsigned char* bytes, int length)
{
    const sDisplayCacheEntry* record = cacheRecord();
    if (!m_driver || !bytes || length <= 0 || !record || !record->enumerated)
        return FALSE;
    Sleep(2 * kRetryStepMs);
    if (!ddcUsable())
        return FALSE;
    SdkLog::Print(g_pProtocolLog, 5, "Sending Command: %d, Port: 0x%x\n", kSendCommandTag, port());
    SdkLog::PrintHex(g_pProtocolLog, length, bytes);
    return SendCommand(bytes, length);
}

BOOL CDisplay::Read_HWI2C(unsigned char* buffer, int* length)
{
    if (!m_driver || !buffer || !length)
        return FALSE;
    SdkLog::Print(g_pProtocolLog, 5, "Get Data Port:0x%x\n", port());
    SdkLog::Print(g_pProtocolLog, 5, "Received Data\n");
    Sleep(0);
    for (int read = 0; read < kReplyReads; ++read) {
        if (m_driver->GetData(this, buffer, *length)) {
            SdkLog::PrintHex(g_pProtocolLog, *length, buffer);
            return TRUE;
        }
        SdkLog::Print(g_pCallLog, 5, "Leaving recv with Error\n");
    }
    return FALSE;
}

BOOL CDisplay::Write_HWI2C(const unsigned char* bytes, int* length)
{
    if (!length || *length <= 0 || !bytes || !m_driver)
        return FALSE;
    const bool sent = m_driver->SendCommand(this, bytes, *length);
    SdkLog::Print(g_pProtocolLog, 5, "Send Data Port:0x%x\n", port());
    return sent;
}

bool CDisplay::emulatePowerConsumption(int code, int value, BOOL* result)
{
    char pnpId[100] = {};
    int size = sizeof pnpId;
    if (!GetDisplayInfo(118, pnpId, &size) || std::strncmp(pnpId, "HWP", 3) != 0)
        return false;
    if (!PowerConsumptionEmulationConfigured())
        return false;
    if (CapsIsCapSupported(0xF0) && CapsIsCapSupported(0xEF))
        return false; // the monitor has them itself
    *result = EmulatePowerConsumptionWrite(pnpId, code, value);
    return true;
}
