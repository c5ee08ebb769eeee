/*
 * Carries DDC/CI traffic to a display over the Intel control library's ctlI2CAccess call.
 * SendCommand appends the checksum and SendCommandNoCrc passes bytes as given; both funnel into
 * write, while GetData reads a reply, each under the driver lock with the display's block.
 * DetectDDC sends a version request, reads the reply, and on an accepted answer marks the
 * display's cache record and its DDC result.
 */
#include "IntelControlDDCDriver.h"

#include "Caching.h"
#include "DdcCiFrame.h"
#include "IntelControlDisplay.h"
#include "IntelControlLibrary.h"
#include "SdkDebugLog.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kIntelControlDdcApiName = "INTELCONTROL DDC API";
// The address and source bytes precede every payload on the wire, so both seed its checksum.
constexpr std::uint8_t kChecksumSeed = DdcCi::kHostChecksumSeed ^ DdcCi::kHostSource;

// Does nothing without a cache or for a display index outside 0 to kDisplayCacheRecords - 1; the
// cache's own lock guards the write.
void markDdcUsable(VMKSDK::IDisplay* display)
{
    sDisplayCacheSection* cache = g_pCaching ? g_pCaching->Section() : nullptr;
    const int index = display->GetDisplayIndex();
    if (!cache || index < 0 || index >= kDisplayCacheRecords)
        return;
    g_pCaching->Lock();
    CAutoUnlock unlock(g_pCaching);
    cache->records[index].ddcUsable = 1;
}

IntelControl::I2cAccess accessRecord(std::uint32_t operation, std::uint32_t dataSize,
                                     std::uint8_t address = DdcCi::kDisplayWrite,
                                     std::uint8_t offset = DdcCi::kHostSource)
{
    IntelControl::I2cAccess access{};
    // Every record carries its own byte count in size.
    access.size = sizeof access;
    access.operation = operation;
    access.dataSize = dataSize;
    access.address = address;
    access.offset = offset;
    return access;
}

} // namespace

CIntelControlDDCDriver::CIntelControlDDCDriver()
{
    SetApiName(kIntelControlDdcApiName);
}

bool CIntelControlDDCDriver::write(VMKSDK::IDisplay* display, const std::vector<unsigned char>& data,
                                   std::uint8_t address, std::uint8_t offset)
{
    Lock();
    CAutoUnlock unlock(this);
    sIntelControlVendorInfo block{};
    // Empty data, data over kI2cDataLimit and a block without an output are refused before the
    // library is called.
    if (!blockOf(display, block) || !block.output || data.empty() || data.size() > kI2cDataLimit)
        return false;
    IntelControl::I2cAccess access =
        accessRecord(IntelControl::kOperationWrite, static_cast<std::uint32_t>(data.size()), address, offset);
    std::memcpy(access.data, data.data(), data.size());
    const IntelControl::Result result = CIntelControlLibrary::Instance().Call("ctlI2CAccess", block.output, &access);
    if (result != IntelControl::kSuccess) {
        DebugLog("[CIntelControlDDCDriver::SendCommand] ctlI2CAccess returned failure code: 0x%X\n", result);
        return false;
    }
    return true;
}

bool CIntelControlDDCDriver::SendCommand(VMKSDK::IDisplay* display, const unsigned char* message, int length)
{
    if (!message || length <= 0)
        return false;
    // The library sends kHostSource as the offset byte, so a leading source byte is dropped to
    // avoid sending it twice; e.g. {kHostSource, a, b} becomes {a, b, checksum}.
    if (message[0] == DdcCi::kHostSource) {
        ++message;
        --length;
    }
    std::vector<unsigned char> data(message, message + length);
    data.push_back(DdcCi::Checksum(kChecksumSeed, data.data(), data.size()));
    return write(display, data, DdcCi::kDisplayWrite, DdcCi::kHostSource);
}

bool CIntelControlDDCDriver::SendCommandNoCrc(VMKSDK::IDisplay* display, const unsigned char* message, int length)
{
    // The library sends its offset byte first: the byte after the address is that offset, so
    // the bytes after the address reach the wire as the caller gave them.
    if (!message || length < 3)
        return false;
    // message[0] is the address and message[1] the offset; the minimum length 3 sends one data
    // byte.
    return write(display, std::vector<unsigned char>(message + 2, message + length), message[0], message[1]);
}

bool CIntelControlDDCDriver::GetData(VMKSDK::IDisplay* display, unsigned char* reply, int length)
{
    Lock();
    CAutoUnlock unlock(this);
    sIntelControlVendorInfo block{};
    if (!reply || length <= 0 || !blockOf(display, block) || !block.output)
        return false;
    IntelControl::I2cAccess access =
        accessRecord(IntelControl::kOperationRead, static_cast<std::uint32_t>(std::min(length, kI2cDataLimit)));
    const IntelControl::Result result = CIntelControlLibrary::Instance().Call("ctlI2CAccess", block.output, &access);
    if (result != IntelControl::kSuccess) {
        DebugLog("[CIntelControlDDCDriver::GetData] ctlI2CAccess returned failure code: 0x%X\n", result);
        return false;
    }
    // The library says how much it read; never more than the caller's buffer takes.
    const size_t kept = std::min<size_t>({access.dataSize, static_cast<size_t>(length), sizeof access.data});
    // Bytes past what was read are zeroed: length 11 with 8 bytes read leaves reply[8] to
    // reply[10] zero.
    std::memset(reply, 0, static_cast<size_t>(length));
    std::memcpy(reply, access.data, kept);
    return true;
}

int CIntelControlDDCDriver::DetectDDC(VMKSDK::IDisplay* display)
{
    // Without an Intel control display nothing is sent and 0 is returned.
    if (!controlDisplayOf(display))
        return 0;
    static constexpr unsigned char kVersionRequest[] = {0x51, 0x82, 0x01, 0xDF};
    constexpr int kReplySize = 11;
    // Each attempt sends, waits kDetectPauseMs, then reads; a failed read moves to the next
    // attempt, and 0 comes back once kDetectAttempts are spent.
    for (int attempt = 0; attempt < kDetectAttempts; ++attempt) {
        SendCommand(display, kVersionRequest, sizeof kVersionRequest);
        Sleep(kDetectPauseMs);
        unsigned char reply[kReplySize] = {0x6F, 0x00, 0x00, 0xDF};
        if (!GetData(display, reply, kReplySize))
            continue;
        const bool versionByte = reply[8] >= 1 && reply[8] <= 3;
        const bool vcpReply = reply[1] == 0x88 && reply[2] == 0x02;
        const bool timingReply = reply[1] == 0x83 && reply[3] == 0x01;
        // Any one of the three reply shapes counts as a working DDC link.
        if (versionByte || vcpReply || timingReply) {
            markDdcUsable(display);
            display->SetDDCResult(1);
            return 1;
        }
    }
    return 0;
}
