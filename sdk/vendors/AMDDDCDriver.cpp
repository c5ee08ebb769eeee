/*
 * Carries DDC/CI traffic for AMD displays through ADL. frameOf builds the outgoing frame and
 * SendCommand or SendCommandNoCrc write it through DDC block access. GetData then sends the
 * one-byte read request and trims the reply by its length byte. DetectDDC pairs the two to see
 * whether a monitor answers, and on success marks the display and its shared cache record.
 * ReadHWI2C and WriteHWI2C use ADL's large-payload I2C instead. Each transfer holds the driver's
 * lock for its whole call, and any exception is logged and turned into failure.
 */
#include "AMDDDCDriver.h"

#include "AMDDisplay.h"
#include "AdlLibrary.h"
#include "Caching.h"
#include "SdkDebugLog.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// 0x6E is the write address and first frame byte, 0x51 the source byte after it, and 0x6F the
// address a read is requested from.
constexpr const char* kAmdDdcApiName = "ATI3 DDC API";
constexpr std::uint8_t kHostAddress = 0x6E;
constexpr std::uint8_t kHostSource = 0x51;
constexpr std::uint8_t kReadAddress = 0x6F;
// Capability bits that GetDriverInfo adds only when the matching ADL entry point is present.
constexpr std::uint32_t kCapsColorGet = 0x20000000;
constexpr std::uint32_t kCapsColorSet = 0x10000000;
constexpr std::uint32_t kCapsRegammaGet = 0x04000000;
constexpr std::uint32_t kCapsRegammaSet = 0x08000000;

using DdcBlockAccessFunction = int (*)(int, int, int, int, int, char*, int*, char*);
using LargePayloadFunction = int (*)(int, void*);

// The frame a message becomes: a message that starts with the address goes as it is; one that
// starts with the source gains the address; a bare payload gains both. Then its checksum.
std::vector<unsigned char> frameOf(const unsigned char* message, int length, bool checksum)
{
    // Example: the message 51 82 01 DF starts with the source, so it gains only 6E, giving 6E 51
    // 82 01 DF. A message starting with 6E is copied unchanged.
    std::vector<unsigned char> frame;
    if (message[0] != kHostAddress) {
        frame.push_back(kHostAddress);
        if (message[0] != kHostSource)
            frame.push_back(kHostSource);
    }
    frame.insert(frame.end(), message, message + length);
    if (checksum) {
        // The XOR runs over the whole frame including the added bytes. For 6E 51 82 01 DF it is
        // 0x63, appended as the sixth byte.
        unsigned char sum = 0;
        for (unsigned char byte : frame)
            sum ^= byte;
        frame.push_back(sum);
    }
    return frame;
}

void markDdcUsable(VMKSDK::IDisplay* display)
{
    // Nothing is marked when there is no cache or the display index falls outside the cache's
    // records.
    sDisplayCacheSection* cache = g_pCaching ? g_pCaching->Section() : nullptr;
    const int index = display->GetDisplayIndex();
    if (!cache || index < 0 || index >= kDisplayCacheRecords)
        return;
    // The cache lock is held until the function returns, through the CAutoUnlock guard.
    g_pCaching->Lock();
    CAutoUnlock unlock(g_pCaching);
    cache->records[index].ddcUsable = 1;
}

} // namespace

CAMDDDCDriver::CAMDDDCDriver()
{
    SetApiName(kAmdDdcApiName);
}

int CAMDDDCDriver::GetDriverInfo(sDriverInfo* info)
{
    if (!info)
        return 0;
    const AdlFunctions& adl = Adl_Functions();
    std::uint32_t caps = kDriverCapsAmdDdc;
    if (adl.has(AdlEntry::Display_Color_Get))
        caps |= kCapsColorGet;
    if (adl.has(AdlEntry::Display_Color_Set))
        caps |= kCapsColorSet;
    // Either the plain or the R1 regamma entry point is enough for each regamma bit.
    if (adl.has(AdlEntry::Display_Regamma_Get) || adl.has(AdlEntry::Display_RegammaR1_Get))
        caps |= kCapsRegammaGet;
    if (adl.has(AdlEntry::Display_Regamma_Set) || adl.has(AdlEntry::Display_RegammaR1_Set))
        caps |= kCapsRegammaSet;
    info->DriverCaps = 0;
    return fillDriverInfo(info, kAmdDdcApiName, caps);
}

bool CAMDDDCDriver::sendFrame(VMKSDK::IDisplay* display, const unsigned char* message, int length, bool checksum,
                              const char* logName)
{
    // The driver lock is held for the whole transfer, so frames from different threads on this
    // driver do not interleave.
    Lock();
    CAutoUnlock unlock(this);
    try {
        sAMDVendorInfo block{};
        const AdlFunctions& adl = Adl_Functions();
        // The message may be up to kMessageLimit bytes. The frame sent can be up to three bytes
        // longer: address, source and checksum.
        if (!message || length <= 0 || length > kMessageLimit || !blockOf(display, block) ||
            !adl.has(AdlEntry::Display_DDCBlockAccess_Get))
            return false;
        std::vector<unsigned char> frame = frameOf(message, length, checksum);
        int received = 0;
        // A pure write: no receive buffer is passed, and the received count is not used.
        const int result = adl.get<DdcBlockAccessFunction>(AdlEntry::Display_DDCBlockAccess_Get)(
            block.adapterIndex, block.displayIndex, 0, 0, static_cast<int>(frame.size()),
            reinterpret_cast<char*>(frame.data()), &received, nullptr);
        if (result != Adl::kOk) {
            DebugLog("[%s] DrvID= %d, DispIndex= %d, result= %d.\n", logName, block.adapterIndex, block.displayIndex,
                     result);
            // A rejected frame never reached the monitor: the caller must know.
            return false;
        }
        return true;
    } catch (...) {
        DebugLog("[%s] exception!!!\n", logName);
        return false;
    }
}

bool CAMDDDCDriver::SendCommand(VMKSDK::IDisplay* display, const unsigned char* message, int length)
{
    return sendFrame(display, message, length, true, "CAti3Driver::SendCommand");
}

bool CAMDDDCDriver::SendCommandNoCrc(VMKSDK::IDisplay* display, const unsigned char* message, int length)
{
    return sendFrame(display, message, length, false, "CAMDDDCDriver::SendCommandNoCrc");
}

bool CAMDDDCDriver::GetData(VMKSDK::IDisplay* display, unsigned char* reply, int length)
{
    // The wait comes before taking the lock, so the monitor gets time to prepare its reply without
    // other transfers being held during it.
    Sleep(kReplyDelayMs);
    Lock();
    CAutoUnlock unlock(this);
    try {
        sAMDVendorInfo block{};
        const AdlFunctions& adl = Adl_Functions();
        if (!reply || length <= 0 || !blockOf(display, block) || !adl.has(AdlEntry::Display_DDCBlockAccess_Get))
            return false;
        // ADL writes at most the length it is given into the buffer.
        unsigned char received[kReplyLimit] = {};
        // The request never asks for more than the local buffer holds, whatever the caller's
        // length.
        int wanted = std::min(length, kReplyLimit);
        // A read is a single-byte request naming the read address; ADL writes the reply into
        // received.
        char request = static_cast<char>(kReadAddress);
        const int result = adl.get<DdcBlockAccessFunction>(AdlEntry::Display_DDCBlockAccess_Get)(
            block.adapterIndex, block.displayIndex, 0, 0, 1, &request, &wanted, reinterpret_cast<char*>(received));
        if (result != Adl::kOk) {
            DebugLog("[CAMDDDCDriver::GetData] DrvID= %d, DispIndex= %d, result= %d.\n", block.adapterIndex,
                     block.displayIndex, result);
            return false;
        }
        // received[1] is the length byte. When its top bit is set, its low seven bits give the
        // payload length.
        int payload = std::min(length, kReplyLimit);
        if (received[1] & 0x80)
            payload = std::min<int>(received[1] & 0x7F, payload);
        // Example: length byte 0x88 means payload 8, so with a caller length of 10 all 10 bytes
        // (source, length byte, 8 payload bytes) are kept.
        const int kept = std::min({payload + 2, length, kReplyLimit});
        // The caller's whole buffer is cleared first, so bytes past the kept reply read as zero.
        std::memset(reply, 0, static_cast<size_t>(length));
        std::memcpy(reply, received, static_cast<size_t>(kept));
        return true;
    } catch (...) {
        DebugLog("[CAMDDriver::GetData] exception!!!\n");
        return false;
    }
}

int CAMDDDCDriver::DetectDDC(VMKSDK::IDisplay* display)
{
    CAMDDisplay* amd = amdDisplayOf(display);
    if (!amd)
        return 0;
    // Framed with the address and checksum, this goes out as 6E 51 82 01 DF 63.
    static constexpr unsigned char kVersionRequest[] = {0x51, 0x82, 0x01, 0xDF};
    constexpr int kReplySize = 10;
    // Each attempt sends the request, pauses 20 ms, then reads after GetData's own 100 ms wait.
    // The read is tried even if the send failed.
    for (int attempt = 0; attempt < kDetectAttempts; ++attempt) {
        unsigned char reply[kReplySize] = {};
        SendCommand(display, kVersionRequest, sizeof kVersionRequest);
        Sleep(kDetectPauseMs);
        if (!GetData(display, reply, kReplySize))
            continue;
        // The reply counts as an answer only when byte 8 is 1, 2 or 3; any other value tries
        // again.
        if (reply[8] >= 1 && reply[8] <= 3) {
            // Success is recorded both in the display and in the shared display cache.
            amd->SetDDCResult(1);
            markDdcUsable(amd);
            return 1;
        }
    }
    return 0;
}

int CAMDDDCDriver::ReadHWI2C(VMKSDK::IDisplay* display, unsigned char* buffer, int length, int line)
{
    Lock();
    CAutoUnlock unlock(this);
    try {
        const AdlFunctions& adl = Adl_Functions();
        // When no ADL library is loaded, this is logged before any other check.
        if (!adl.library) {
            DebugLog("[CAti3Driver::ReadHWI2C] ATI2 ADL Library is not installed.\n");
            return 0;
        }
        sAMDVendorInfo block{};
        if (!buffer || length <= 0 || !blockOf(display, block) ||
            !adl.has(AdlEntry::Display_WriteAndReadI2CLargePayload))
            return 0;
        DebugLog("[CAti3Driver::ReadHWI2C] DrvID= %d, DispIndex= %d :\n", block.adapterIndex, block.displayIndex);
        DebugLogHex(buffer, length);
        // The caller's length is bounded by the transfer buffer.
        const int size = std::min(length, kMessageLimit);
        // The transfer buffer is always kMessageLimit bytes, with the read address in its first
        // byte. Only size bytes are requested and copied back.
        std::vector<char> data(kMessageLimit);
        data[0] = static_cast<char>(kReadAddress);
        Adl::I2cLargePayload request{};
        request.size = sizeof request;
        request.line = line;
        request.address = kReadAddress;
        request.action = Adl::kI2cActionRead;
        request.speed = block.readSpeedKhz;
        request.dataSize = size;
        request.buffer = data.data();
        const int result = adl.get<LargePayloadFunction>(AdlEntry::Display_WriteAndReadI2CLargePayload)(
            block.adapterIndex, &request);
        // The copy back happens before the result is checked, so the caller's buffer is
        // overwritten on either outcome.
        std::memcpy(buffer, data.data(), static_cast<size_t>(size));
        if (result != Adl::kOk) {
            DebugLog("[CAti3Driver::ReadHWI2C] DrvID= %d, DispIndex= %d, result= %d.\n", block.adapterIndex,
                     block.displayIndex, result);
            return 0;
        }
        return 1;
    } catch (...) {
        DebugLog("[CAti3Driver::ReadHWI2C] exception!!!\n");
        return 0;
    }
}

int CAMDDDCDriver::WriteHWI2C(VMKSDK::IDisplay* display, const unsigned char* bytes, int length, int line, bool frame)
{
    Lock();
    CAutoUnlock unlock(this);
    try {
        const AdlFunctions& adl = Adl_Functions();
        if (!adl.library) {
            DebugLog("[CAti3Driver::WriteHWI2C] ATI2 ADL Library is not installed.\n");
            return 0;
        }
        sAMDVendorInfo block{};
        if (!bytes || length <= 0 || length > kMessageLimit || !blockOf(display, block) ||
            !adl.has(AdlEntry::Display_WriteAndReadI2CLargePayload))
            return 0;
        DebugLog("[CAti3Driver::WriteHWI2C] DrvID= %d, DispIndex= %d :\n", block.adapterIndex, block.displayIndex);
        DebugLogHex(bytes, length);
        std::vector<unsigned char> data;
        if (frame) {
            // The address goes as the request's address, the rest as its data.
            const std::vector<unsigned char> whole = frameOf(bytes, length, true);
            // The leading 6E is dropped because it goes in request.address. For example, 51 82 01
            // DF is sent as data 51 82 01 DF 63.
            data.assign(whole.begin() + 1, whole.end());
        } else {
            // Unframed bytes go exactly as given, with no address, source or checksum added.
            data.assign(bytes, bytes + length);
        }
        Adl::I2cLargePayload request{};
        request.size = sizeof request;
        request.line = line;
        request.address = kHostAddress;
        request.action = Adl::kI2cActionWrite;
        // Writes use the block's write speed and address 0x6E; reads use the read speed and 0x6F.
        request.speed = block.writeSpeedKhz;
        request.dataSize = static_cast<std::int32_t>(data.size());
        request.buffer = reinterpret_cast<char*>(data.data());
        const int result = adl.get<LargePayloadFunction>(AdlEntry::Display_WriteAndReadI2CLargePayload)(
            block.adapterIndex, &request);
        if (result != Adl::kOk) {
            DebugLog("[CAti3Driver::WriteHWI2C] DrvID= %d, DispIndex= %d, result= %d.\n", block.adapterIndex,
                     block.displayIndex, result);
            return 0;
        }
        return 1;
    } catch (...) {
        DebugLog("[CAti3Driver::WriteHWI2C] exception!!!\n");
        return 0;
    }
}
