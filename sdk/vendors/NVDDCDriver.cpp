/*
 * Carries DDC/CI over NVAPI's I2C for NVIDIA displays. SendCommand strips the address bytes,
 * appends the checksum and writes to the monitor, and GetData reads and trims the reply to its
 * frame. DetectDDC pairs the two with an MCCS version request and retries. transfer picks the
 * record layout from the block's useI2cV1 flag, and setSpeed stores I2C speeds that only version-1
 * records use. SendCommand, SendCommandNoCrc and GetData each hold the driver's lock.
 */
#include "NVDDCDriver.h"

#include "Caching.h"
#include "DdcCiFrame.h"
#include "NVDisplay.h"
#include "NvApiLibrary.h"
#include "SdkDebugLog.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kNvidiaDdcApiName = "NV3 DDC API";
constexpr int kMessageLimit = 1024;
constexpr int kVersionReplySize = 100;
// 0x6E XOR 0x51: the checksum's start once both address bytes are left off.
constexpr std::uint8_t kChecksumStart = DdcCi::kHostChecksumSeed ^ DdcCi::kHostSource;

// Sets the shared cache's ddcUsable flag for the display's index under the cache lock. With no
// cache, or an index outside 0..kDisplayCacheRecords-1, it does nothing.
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

} // namespace

CNVDDCDriver::CNVDDCDriver()
{
    SetApiName(kNvidiaDdcApiName);
}

int CNVDDCDriver::GetDriverInfo(sDriverInfo* info)
{
    return fillDriverInfo(info, kNvidiaDdcApiName, kDriverCapsNvidiaDdc);
}

// The version-3 record is the display's own, so its fields persist between calls. The version-1
// record lives only for this call, with isDdcPort fixed at 1 and its speed picked by direction.
// The register and data pointers are borrowed for the call only.
NvApi::Status CNVDDCDriver::transfer(CNVDisplay* display, Direction direction, std::uint8_t deviceAddress,
                                     std::uint8_t* registerAddress, std::uint32_t registerSize, std::uint8_t* data,
                                     std::uint32_t size)
{
    const sNVVendorInfo& block = display->VendorBlock();
    void* record = nullptr;
    NvApi::I2cInfoV1 v1{};
    if (!block.useI2cV1) {
        NvApi::I2cInfoV3& v3 = display->I2cRecord();
        v3.displayMask = block.outputMask;
        v3.isDdcPort = display->DdcPortSetting();
        v3.deviceAddress = deviceAddress;
        v3.registerAddress = registerAddress;
        v3.registerAddressSize = registerSize;
        v3.data = data;
        v3.dataSize = size;
        v3.speed = NvApi::kI2cSpeedDeprecated;
        v3.speedSetting = NvApi::kI2cSpeed100Khz;
        record = &v3;
    } else {
        v1.version = NvApi::VersionOf<NvApi::I2cInfoV1>(1);
        v1.displayMask = block.outputMask;
        v1.isDdcPort = 1;
        v1.deviceAddress = deviceAddress;
        v1.registerAddress = registerAddress;
        v1.registerAddressSize = registerSize;
        v1.data = data;
        v1.dataSize = size;
        v1.speedKhz = direction == Direction::Write ? block.writeSpeedKhz : block.readSpeedKhz;
        record = &v1;
    }
    CNvApiLibrary& nvapi = CNvApiLibrary::Instance();
    return direction == Direction::Write ? nvapi.I2cWrite(block.gpu, record) : nvapi.I2cRead(block.gpu, record);
}

// A leading kDisplayWrite is dropped, then a kHostSource right after it; a message starting with
// kHostSource loses just that byte. What remains, capped at 1024 bytes before stripping, gets the
// checksum. It goes to kDisplayWrite with kHostSource as its one-byte register address.
bool CNVDDCDriver::SendCommand(VMKSDK::IDisplay* display, const unsigned char* message, int length)
{
    CNVDisplay* nv = nvDisplayOf(display);
    if (!nv || !message || length <= 0)
        return false;
    Lock();
    CAutoUnlock unlock(this);
    std::vector<std::uint8_t> bytes(message, message + std::min(length, kMessageLimit));
    size_t start = 0;
    if (start < bytes.size() && bytes[start] == DdcCi::kDisplayWrite)
        ++start;
    if (start < bytes.size() && bytes[start] == DdcCi::kHostSource)
        ++start;
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(start));
    // Seeding with the combination of the two address bytes makes the checksum come out as if they
    // still stood in front of the payload.
    bytes.push_back(DdcCi::Checksum(kChecksumStart, bytes.data(), bytes.size()));

    Sleep(kWriteDelayMs);
    std::uint8_t registerAddress = DdcCi::kHostSource;
    const NvApi::Status status = transfer(nv, Direction::Write, DdcCi::kDisplayWrite, &registerAddress, 1,
                                          bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    if (status != NvApi::kOk) {
        DebugLog("[%s][%s] port = %x result = %x\n", kNvidiaDdcApiName, "CNVDDCDriver::SendCommand",
                 nv->VendorBlock().displayPort, static_cast<unsigned>(status));
        return false;
    }
    return true;
}

// Uses the driver's member record, always version 3 whatever useI2cV1 says, with no register
// address. A one-byte message sends no data bytes.
bool CNVDDCDriver::SendCommandNoCrc(VMKSDK::IDisplay* display, const unsigned char* message, int length)
{
    CNVDisplay* nv = nvDisplayOf(display);
    if (!nv || !message || length <= 0)
        return false;
    Lock();
    CAutoUnlock unlock(this);
    std::vector<std::uint8_t> bytes(message + 1, message + std::min(length, kMessageLimit));
    m_rawI2c.version = NvApi::VersionOf<NvApi::I2cInfoV3>(3);
    m_rawI2c.displayMask = nv->VendorBlock().outputMask;
    m_rawI2c.isDdcPort = 1;
    m_rawI2c.deviceAddress = message[0];
    m_rawI2c.registerAddress = nullptr;
    m_rawI2c.registerAddressSize = 0;
    m_rawI2c.data = bytes.data();
    m_rawI2c.dataSize = static_cast<std::uint32_t>(bytes.size());
    m_rawI2c.speed = NvApi::kI2cSpeedDeprecated;
    m_rawI2c.speedSetting = NvApi::kI2cSpeed100Khz;
    const NvApi::Status status = CNvApiLibrary::Instance().I2cWrite(nv->VendorBlock().gpu, &m_rawI2c);
    // The record must not keep pointing at this call's bytes.
    m_rawI2c.data = nullptr;
    m_rawI2c.dataSize = 0;
    if (status != NvApi::kOk) {
        DebugLog("[%s][%s] port = %x result = %x\n", kNvidiaDdcApiName, "CNVDDCDriver::SendCommandNoCrc",
                 nv->VendorBlock().displayPort, static_cast<unsigned>(status));
        return false;
    }
    return true;
}

// Reads min(length, 1024) bytes. When bytes[1] carries the length flag, the frame is its low seven
// bits plus three: a length of 4 keeps 4 + 3 = 7 bytes, but a 5-byte read keeps min(7, 5) = 5.
bool CNVDDCDriver::GetData(VMKSDK::IDisplay* display, unsigned char* reply, int length)
{
    CNVDisplay* nv = nvDisplayOf(display);
    if (!nv || !reply || length <= 0)
        return false;
    Lock();
    CAutoUnlock unlock(this);
    const int requested = std::min(length, kMessageLimit);
    std::vector<std::uint8_t> bytes(static_cast<size_t>(requested), 0);
    const NvApi::Status status = transfer(nv, Direction::Read, DdcCi::kDisplayRead, nullptr, 0, bytes.data(),
                                          static_cast<std::uint32_t>(bytes.size()));
    if (status != NvApi::kOk) {
        DebugLog("[%s][%s] error code: %d\n", kNvidiaDdcApiName, "CNVDDCDriver::GetData", static_cast<int>(status));
        return false;
    }
    DebugLogHex(bytes.data(), requested);
    // The frame: source, length, payload and checksum; a byte without the length flag leaves
    // the bytes as read.
    int kept = requested;
    if (requested > 1 && (bytes[1] & DdcCi::kLengthFlag))
        kept = std::min(std::min(bytes[1] & 0x7F, requested) + 3, requested);
    // The whole reply is cleared, also past the 1024 bytes read. On a failed read, reply is left
    // as it was.
    std::memset(reply, 0, static_cast<size_t>(length));
    std::memcpy(reply, bytes.data(), static_cast<size_t>(kept));
    return true;
}

// Needs at least 11 bytes. Byte 8 is the version, accepted from 1 to 3, and byte 10 must match the
// checksum of bytes 0 to 9 seeded with kReplyChecksumSeed. The result byte at index 3 is not
// checked.
bool CNVDDCDriver::answersVersion(const unsigned char* reply, int length)
{
    // 6E 88 02 00 DF type max-hi max-lo version revision checksum
    constexpr int kFrame = 11;
    if (length < kFrame || reply[0] != DdcCi::kDisplayWrite || reply[1] != (DdcCi::kLengthFlag | 8) ||
        reply[2] != DdcCi::kGetVcpReply || reply[4] != DdcCi::kVcpVersionCode)
        return false;
    if (DdcCi::Checksum(DdcCi::kReplyChecksumSeed, reply, kFrame - 1) != reply[kFrame - 1])
        return false;
    return reply[8] >= 1 && reply[8] <= 3;
}

// Success rests only on the parsed reply, not on what SendCommand or GetData return. A display
// that never answers costs at least 3 × (100 + 100) + 6 × (1000 + 100) = 7200 ms of sleeps, plus
// each write's kWriteDelayMs.
int CNVDDCDriver::DetectDDC(VMKSDK::IDisplay* display)
{
    CNVDisplay* nv = nvDisplayOf(display);
    if (!nv)
        return 0;
    const unsigned char request[] = {DdcCi::kHostSource, DdcCi::kLengthFlag | 2, DdcCi::kGetVcp,
                                     DdcCi::kVcpVersionCode};
    auto attempt = [&](DWORD replyDelayMs) {
        SendCommand(nv, request, sizeof request);
        Sleep(replyDelayMs);
        // If GetData fails it leaves these bytes, and the zero length byte keeps answersVersion
        // from accepting them.
        unsigned char reply[kVersionReplySize] = {DdcCi::kDisplayRead, 0, 0, DdcCi::kVcpVersionCode};
        GetData(nv, reply, sizeof reply);
        if (answersVersion(reply, sizeof reply)) {
            nv->SetDDCResult(1);
            markDdcUsable(nv);
            return true;
        }
        Sleep(kRetryPauseMs);
        return false;
    };
    for (int i = 0; i < kFastAttempts; ++i)
        if (attempt(kFastReplyDelayMs))
            return 1;
    // Older drivers serve some ports only through the first record layout.
    sNVVendorInfo block = nv->VendorBlock();
    block.useI2cV1 = 1;
    // The changed copy is stored back, so the display's later transfers use version-1 records even
    // after detection succeeds.
    updateDisplayBlock(nv, block);
    for (int i = 0; i < kSlowAttempts; ++i)
        if (attempt(kSlowReplyDelayMs))
            return 1;
    return 0;
}

// A value of 0 or below, or a display without an NVIDIA output entry, gives 0. read picks the read
// speed, otherwise the write speed is set.
int CNVDDCDriver::setSpeed(VMKSDK::IDisplay* display, int value, bool read)
{
    Lock();
    CAutoUnlock unlock(this);
    CNVDisplay* nv = nvDisplayOf(display);
    sNVVendorInfo* entry = outputEntryOf(display);
    if (!nv || !entry || value <= 0)
        return 0;
    // The transport reads the display's copy, so both take the value.
    sNVVendorInfo block = nv->VendorBlock();
    (read ? entry->readSpeedKhz : entry->writeSpeedKhz) = static_cast<std::uint32_t>(value);
    (read ? block.readSpeedKhz : block.writeSpeedKhz) = static_cast<std::uint32_t>(value);
    updateDisplayBlock(nv, block);
    return 1;
}

// Sets the read speed.
int CNVDDCDriver::SetOutputValue1(VMKSDK::IDisplay* display, int value)
{
    return setSpeed(display, value, true);
}

// Sets the write speed.
int CNVDDCDriver::SetOutputValue2(VMKSDK::IDisplay* display, int value)
{
    return setSpeed(display, value, false);
}
