// The Intel colour driver's 3D look-up tables: the software table behind the registry's DPP
// switches, the hardware table, and the identity tables the driver keeps.
#include "IntelNODDCDriver.h"

#include "IntelDppRegistry.h"
#include "SdkDebugLog.h"


#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// kRead starts the headers of Get3DLUT and setHardwareLut; kQueryAndWrite starts setSoftwareLut's.
constexpr std::uint32_t kRead = 1;
constexpr std::uint32_t kQueryAndWrite = 2;

// The 17 levels of the 8-bit and the 10-bit identity.
std::uint32_t level8(int i)
{
    // i runs from 0 to 16. Steps of 16 give 0..240, and the last level is 255 because 16 × 16 =
    // 256 would not fit a byte.
    return i < 16 ? 16u * static_cast<std::uint32_t>(i) : 255u;
}

std::uint32_t level10(int i)
{
    // The same scheme in 10 bits: 0..960 in steps of 64, then 1023, since 1024 needs an eleventh
    // bit.
    return i < 16 ? 64u * static_cast<std::uint32_t>(i) : 1023u;
}

} // namespace

// Reads the registry switch on every call; Set3DLUT uses it to pick the hardware or software path.
bool CIntelNODDCDriver::IsHW3DLUTEnabled()
{
    return IntelDpp::HardwareLutEnabled();
}

// lut must hold 4 × kLutSteps³ bytes. Entries run with red outermost and blue innermost, each
// stored as blue, green, red, 0. With 17 steps, entry (r 1, g 0, b 2) starts at byte (17 × 17 + 2)
// × 4 = 1164.
void CIntelNODDCDriver::FillIdentityLut(std::uint8_t* lut)
{
    for (int r = 0; r < kLutSteps; ++r)
        for (int g = 0; g < kLutSteps; ++g)
            for (int b = 0; b < kLutSteps; ++b) {
                std::uint8_t* entry = &lut[4 * static_cast<size_t>((r * kLutSteps + g) * kLutSteps + b)];
                entry[0] = static_cast<std::uint8_t>(level8(b));
                entry[1] = static_cast<std::uint8_t>(level8(g));
                entry[2] = static_cast<std::uint8_t>(level8(r));
                entry[3] = 0;
            }
}

// Rewrites the same entries in place as 32-bit words in host byte order. The top two bits of the
// old word survive, red goes to bits 20-29, green to 10-19 and blue to 0-9. For r 16, g 1, b 0:
// 1023 << 20 | 64 << 10 = 0x3FF10000.
void CIntelNODDCDriver::PackHardwareIdentityLut(std::uint8_t* lut)
{
    for (int r = 0; r < kLutSteps; ++r)
        for (int g = 0; g < kLutSteps; ++g)
            for (int b = 0; b < kLutSteps; ++b) {
                std::uint8_t* entry = &lut[4 * static_cast<size_t>((r * kLutSteps + g) * kLutSteps + b)];
                std::uint32_t packed = 0;
                std::memcpy(&packed, entry, sizeof packed);
                packed = (packed & 0xC0000000u) | level10(r) << 20 | level10(g) << 10 | level10(b);
                std::memcpy(entry, &packed, sizeof packed);
            }
}

// Returns the kept table to the 8-bit identity and always reports 1.
int CIntelNODDCDriver::Reset3DLUT()
{
    FillIdentityLut(m_lut.data());
    return 1;
}

// The display-feature setting is cleared for a nonzero value and restored for zero, and the kept
// table goes back to identity either way. Only the switch write decides the result.
int CIntelNODDCDriver::EnableSW3DLUT(int value)
{
    const bool written = IntelDpp::WriteSoftwareLutSwitches(value);
    if (value != 0)
        IntelDpp::ClearDisplayFeatureBit();
    else
        IntelDpp::RestoreDisplayFeatureControl();
    Reset3DLUT();
    return written ? 1 : 0;
}

int CIntelNODDCDriver::EnableHW3DLUT(int flag)
{
    const bool written = IntelDpp::WriteHardwareLutSwitch(flag);
    std::printf("HW 3D LUT Test\n");
    PackHardwareIdentityLut(m_lut.data());
    return written ? 1 : 0;
}

// Makes two calls with the same header. The first, with no data buffer, lets the driver fill the
// header; field40 is then set to 1 and the second reads kLutBytes into m_readLut. Header and table
// are members and outlive the call. The caller's buffer is written only when both calls succeed.
bool CIntelNODDCDriver::Get3DLUT(VMKSDK::IDisplay* display, unsigned char* buffer, int* size)
{
    Lock();
    CAutoUnlock unlock(this);
    sIntelVendorInfo block{};
    if (!m_cui || !buffer || !size || *size < kLutBytes || !blockOf(display, block))
        return false;
    m_readHeader.operation = kRead;
    m_readHeader.monitorId = block.monitorId;
    GUID guid = IntelCui::kSoftwareLutGuid;
    ULONG error = 0;
    if (m_cui->GetDeviceDataWithHeader(&guid, sizeof m_readHeader, reinterpret_cast<BYTE*>(&m_readHeader), kLutBytes,
                                       nullptr, &error) != S_OK)
        return false;
    m_readLut.assign(kLutBytes, 0);
    m_readHeader.field40 = 1;
    if (m_cui->GetDeviceDataWithHeader(&guid, sizeof m_readHeader, reinterpret_cast<BYTE*>(&m_readHeader), kLutBytes,
                                       m_readLut.data(), &error) != S_OK ||
        error != 0)
        return false;
    std::memcpy(buffer, m_readLut.data(), kLutBytes);
    *size = kLutBytes;
    return true;
}

// The current table is read first, but a failed read is only printed and its content is not used.
// Only the write's HRESULT decides the result; its driver error is not checked.
bool CIntelNODDCDriver::setHardwareLut(std::uint32_t monitorId, const std::vector<std::uint8_t>& data)
{
    GUID guid = IntelCui::kHardwareLutGuid;
    ULONG error = 0;
    IntelCui::sCuiHwLutHeader readHeader{};
    readHeader.operation = kRead;
    readHeader.monitorId = monitorId;
    std::vector<std::uint8_t> current(kLutBytes, 0);
    if (FAILED(m_cui->GetDeviceDataWithHeader(&guid, sizeof readHeader, reinterpret_cast<BYTE*>(&readHeader), kLutBytes,
                                              current.data(), &error)))
        std::printf("Set3DLut failed\n");
    IntelCui::sCuiHwLutHeader writeHeader{};
    writeHeader.operation = kRead;
    writeHeader.field16 = 1;
    writeHeader.field20 = 1;
    writeHeader.steps = kLutSteps;
    writeHeader.dataSize = kLutBytes;
    writeHeader.field32 = 1;
    writeHeader.monitorId = monitorId;
    // A copy, because SetDeviceDataWithHeader takes a non-const pointer while data is const.
    std::vector<std::uint8_t> sent = data;
    const HRESULT written = m_cui->SetDeviceDataWithHeader(&guid, sizeof writeHeader, reinterpret_cast<BYTE*>(&writeHeader),
                                                           kLutBytes, sent.data(), &error);
    if (written != S_OK) {
        std::printf("SetHw3DLut failed\n");
        return false;
    }
    return true;
}

// A query with no buffer fills the header, whose dwLUTSize is printed. The table is then copied
// into m_lut and sent from there with the header's fields set. m_lut keeps the new table even when
// the write fails. Success needs S_OK and a zero driver error.
bool CIntelNODDCDriver::setSoftwareLut(std::uint32_t monitorId, const std::vector<std::uint8_t>& data)
{
    GUID guid = IntelCui::kSoftwareLutGuid;
    ULONG error = 0;
    IntelCui::sCuiLutHeader header{};
    header.operation = kQueryAndWrite;
    header.monitorId = monitorId;
    HRESULT result = m_cui->GetDeviceDataWithHeader(&guid, sizeof header, reinterpret_cast<BYTE*>(&header), 0, nullptr,
                                                    &error);
    std::printf("hr = 0x%x\n", static_cast<unsigned>(result));
    std::printf("dwError = 0x%x\n", static_cast<unsigned>(error));
    std::printf("cfg.dwLUTSize=%d, m_DefaultLUT=%d\n", static_cast<int>(header.dwLUTSize), kLutBytes);
    if (FAILED(result)) {
        std::printf("Set3DLut failed\n");
        return false;
    }
    std::copy(data.begin(), data.end(), m_lut.begin());
    header.field20 = 1;
    header.field24 = 1;
    header.field40 = 1;
    header.monitorId = monitorId;
    header.field48 = 0;
    result = m_cui->SetDeviceDataWithHeader(&guid, sizeof header, reinterpret_cast<BYTE*>(&header), kLutBytes,
                                            m_lut.data(), &error);
    const bool written = result == S_OK && error == 0;
    if (written)
        std::printf("OK\n");
    std::printf("hr = 0x%x\n", static_cast<unsigned>(result));
    std::printf("dwError = 0x%x\n", static_cast<unsigned>(error));
    if (!written)
        std::printf("Set3DLut failed\n");
    return written;
}

// The hardware switch is read before the lock is taken. A negative *size fails, 0 sends an
// all-zero table, and 100 sends those 100 bytes followed by zeros.
bool CIntelNODDCDriver::Set3DLUT(VMKSDK::IDisplay* display, const unsigned char* data, int* size)
{
    const bool hardware = IsHW3DLUTEnabled();
    Lock();
    CAutoUnlock unlock(this);
    sIntelVendorInfo block{};
    if (!m_cui || !data || !size || *size < 0 || !blockOf(display, block))
        return false;
    // Shorter data leaves the rest of the table zero; longer data is cut to the table.
    std::vector<std::uint8_t> table(kLutBytes, 0);
    std::memcpy(table.data(), data, static_cast<size_t>(std::min(*size, kLutBytes)));
    return hardware ? setHardwareLut(block.monitorId, table) : setSoftwareLut(block.monitorId, table);
}
