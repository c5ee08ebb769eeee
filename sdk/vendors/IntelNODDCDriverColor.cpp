// The Intel colour driver's gamut matrices, gamma ramps, colour values and saturation.
#include "IntelNODDCDriver.h"

#include "SdkDebugLog.h"
#include "color/ColorRecord.h"

#include <comdef.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// SetDisplayGamut needs and reads only this many bytes of the caller's buffer. GetDisplayGamut
// instead asks for kGamutBytes of room and returns the whole record. The two 9-float matrices take
// 72 of these 80 bytes.
constexpr int kGamutInputBytes = 80;  // bEnable, ulReserved, matrix A and matrix B

// sColorRequest: selector 0 chooses set 0, anything else set 1.
struct sColorRequest {
    // Both colour calls read 24 bytes from the caller. GetDisplayColor fills values and fifth from
    // the chosen set, while SetDisplayColor uses only values[0].
    std::int32_t selector;
    std::int32_t values[4];
    std::int32_t fifth;
};
// Ties the raw memcpy of a request to the kColorRequestBytes room that GetDisplayColor checks: six
// 32-bit fields, 6 × 4 = 24.
static_assert(sizeof(sColorRequest) == CIntelNODDCDriver::kColorRequestBytes, "the colour request is 24 bytes");

// Zeros all nine cells, then sets cells 0, 4 and 8, the diagonal of a row-major 3x3. SetSaturation
// thus sends matrices that leave colours unchanged.
void setIdentity(float (&matrix)[9])
{
    std::fill(std::begin(matrix), std::end(matrix), 0.0f);
    matrix[0] = matrix[4] = matrix[8] = 1.0f;
}

} // namespace

// Reads the driver's CSC record for the monitor whose id sits in the display's vendor block; the
// id travels in ulReserved. The lock is held until return through CAutoUnlock. The call fails
// without touching the buffer when *size is below kGamutBytes.
bool CIntelNODDCDriver::GetDisplayGamut(VMKSDK::IDisplay* display, void* buffer, int* size)
{
    Lock();
    CAutoUnlock unlock(this);
    sIntelVendorInfo block{};
    if (!m_cui || !buffer || !size || *size < kGamutBytes || !blockOf(display, block))
        return false;
    sCuiCscData data{};
    data.ulReserved = block.monitorId;
    GUID guid = IntelCui::kCscGuid;
    ULONG error = 0;
    HRESULT result = S_OK;
    try {
        // result is stored before check can throw, so the catch below only logs and the test after
        // it still sees the failure.
        result = m_cui->GetDeviceData(&guid, sizeof data, reinterpret_cast<BYTE*>(&data), &error);
        check(result);
    } catch (const _com_error&) {
        DebugLog("[IntelDriver::GetDisplayGamut] failed to get gamut data, error %d.\n", static_cast<int>(error));
    }
    // Any HRESULT other than S_OK, success codes included, or a nonzero driver error counts as
    // failure, and the caller's buffer is left as it was.
    if (result != S_OK || error != 0) {
        DebugLog("Failed Reading LFP CSC data: data.bEnable=%d data.dwFlag %lu data.ulReserved %lu data.dwIsSupported %lu",
                 data.bEnable, static_cast<unsigned long>(data.dwFlag), static_cast<unsigned long>(data.ulReserved),
                 static_cast<unsigned long>(data.dwIsSupported));
        return false;
    }
    // The whole image, so that what SetDisplayGamut took comes back the same way.
    std::memcpy(buffer, &data, sizeof data);
    *size = kGamutBytes;
    return true;
}

// Builds a fresh record rather than sending the caller's bytes. Only bEnable and the two matrices
// come from the buffer, the monitor id comes from this display's block, and both flags are set to
// 1 as in SetSaturation.
bool CIntelNODDCDriver::SetDisplayGamut(VMKSDK::IDisplay* display, const void* buffer, int size)
{
    Lock();
    CAutoUnlock unlock(this);
    sIntelVendorInfo block{};
    if (!m_cui || !buffer || size < kGamutInputBytes || !blockOf(display, block))
        return false;
    sCuiCscData given{};
    std::memcpy(&given, buffer, kGamutInputBytes);
    sCuiCscData data{};
    data.bEnable = given.bEnable;
    std::memcpy(data.matrixA, given.matrixA, sizeof data.matrixA);
    std::memcpy(data.matrixB, given.matrixB, sizeof data.matrixB);
    // The buffer's own ulReserved is ignored, so a record read through one monitor's
    // GetDisplayGamut can be applied to another.
    data.ulReserved = block.monitorId;
    data.flag = 1;
    data.dwFlag = 1;
    GUID guid = IntelCui::kCscGuid;
    ULONG error = 0;
    HRESULT result = S_OK;
    try {
        result = m_cui->SetDeviceData(&guid, sizeof data, reinterpret_cast<BYTE*>(&data), &error);
        check(result);
    } catch (const _com_error&) {
        DebugLog("[IntelDriver::SetDisplayGamut] failed to set gamut data, error %d.\n", static_cast<int>(error));
        return false;
    }
    if (result != S_OK) {
        DebugLog("bEnable=%d, ulReserved=%lu, CSCmatrix.flag=%c, data.dwFlag=%lu ", data.bEnable,
                 static_cast<unsigned long>(data.ulReserved), data.flag, static_cast<unsigned long>(data.dwFlag));
        return false;
    }
    return true;
}

// The caller's record is a kGammaHeaderBytes header followed by the ramp. length must cover the
// whole record and extra bytes are ignored. Only the bytes after the header reach SetGammaRamp.
bool CIntelNODDCDriver::SetDisplayGamma(VMKSDK::IDisplay* display, const unsigned char* gamma, int length)
{
    Lock();
    CAutoUnlock unlock(this);
    sIntelVendorInfo block{};
    if (!m_cui || !gamma || length < kGammaRecordBytes || !blockOf(display, block))
        return false;
    std::vector<BYTE> ramp(gamma + kGammaHeaderBytes, gamma + kGammaRecordBytes);
    ULONG error = 0;
    try {
        check(m_cui->SetGammaRamp(block.monitorId, kGammaRampBytes, ramp.data(), &error));
    } catch (const _com_error&) {
        DebugLog("[CIntelNODDCDriver::SetDisplayGamma] SetGammaRamp Failed with error %d.\n", static_cast<int>(error));
        return false;
    }
    return true;
}

// The driver writes the ramp just after a zeroed header, so the caller gets a record laid out as
// SetDisplayGamma takes it, with an all-zero header. A shorter buffer gets the record's first
// length bytes; a longer one has its tail cleared.
bool CIntelNODDCDriver::GetDisplayGamma(VMKSDK::IDisplay* display, unsigned char* gamma, int length)
{
    Lock();
    CAutoUnlock unlock(this);
    sIntelVendorInfo block{};
    if (!m_cui || !gamma || length <= 0 || !blockOf(display, block))
        return false;
    std::vector<BYTE> record(kGammaRecordBytes, 0);
    ULONG error = 0;
    HRESULT result = S_OK;
    try {
        result = m_cui->GetGammaRamp(block.monitorId, kGammaRampBytes, record.data() + kGammaHeaderBytes, &error);
        check(result);
    } catch (const _com_error&) {
        DebugLog("[CIntelNODDCDriver::GetDisplayGamma] GetGammaRamp Failed with error %d.\n", static_cast<int>(error));
        return false;
    }
    if (result != S_OK)
        return false;
    const int copied = std::min(length, kGammaRecordBytes);
    std::memset(gamma, 0, static_cast<size_t>(length));
    std::memcpy(gamma, record.data(), static_cast<size_t>(copied));
    return true;
}

// Shared read for the colour calls: clears data, puts the monitor id in and asks for the colour
// record. failure is a printf-style format with one %d for the driver error. Success is whatever
// check lets through.
bool CIntelNODDCDriver::colorData(std::uint32_t monitorId, IntelCui::sCuiColorData& data, const char* failure)
{
    data = {};
    data.monitorId = monitorId;
    GUID guid = IntelCui::kColorGuid;
    ULONG error = 0;
    try {
        check(m_cui->GetDeviceData(&guid, sizeof data, reinterpret_cast<BYTE*>(&data), &error));
    } catch (const _com_error&) {
        DebugLog(failure, static_cast<int>(error));
        return false;
    }
    return true;
}

// Fills the request from the driver's colour record and writes all 24 bytes back with the selector
// unchanged. *size becomes kColorRequestBytes.
bool CIntelNODDCDriver::GetDisplayColor(VMKSDK::IDisplay* display, void* request, int* size)
{
    Lock();
    CAutoUnlock unlock(this);
    sIntelVendorInfo block{};
    if (!m_cui || !request || !size || *size < kColorRequestBytes || !blockOf(display, block))
        return false;
    sColorRequest asked{};
    std::memcpy(&asked, request, sizeof asked);
    IntelCui::sCuiColorData data{};
    if (!colorData(block.monitorId, data, "[CIntelNODDCDriver::GetDisplayColor] GetDeviceData Failed with error %d.\n"))
        return false;
    // For example, selector 0 reads set0 and set0Fifth, while 1, 7 or -1 all read set1 and
    // set1Fifth.
    const std::uint32_t* values = asked.selector == 0 ? data.set0 : data.set1;
    for (int i = 0; i < 4; ++i)
        asked.values[i] = static_cast<std::int32_t>(values[i]);
    asked.fifth = static_cast<std::int32_t>(asked.selector == 0 ? data.set0Fifth : data.set1Fifth);
    std::memcpy(request, &asked, sizeof asked);
    *size = kColorRequestBytes;
    return true;
}

// Read-modify-write: the current colour record is fetched so that everything except element 0 of
// the chosen set goes back as the driver had it. There is no size argument, so request must point
// at 24 readable bytes.
bool CIntelNODDCDriver::SetDisplayColor(VMKSDK::IDisplay* display, const void* request)
{
    Lock();
    CAutoUnlock unlock(this);
    sIntelVendorInfo block{};
    if (!m_cui || !request || !blockOf(display, block))
        return false;
    sColorRequest asked{};
    std::memcpy(&asked, request, sizeof asked);
    IntelCui::sCuiColorData data{};
    if (!colorData(block.monitorId, data, "[CIntelNODDCDriver::SetDisplayColor] GetDeviceData Failed with error %d.\n"))
        return false;
    (asked.selector == 0 ? data.set0 : data.set1)[0] = static_cast<std::uint32_t>(asked.values[0]);
    GUID guid = IntelCui::kColorGuid;
    ULONG error = 0;
    try {
        check(m_cui->SetDeviceData(&guid, sizeof data, reinterpret_cast<BYTE*>(&data), &error));
    } catch (const _com_error&) {
        DebugLog("[CIntelNODDCDriver::SetDisplayColor] SetDeviceData Failed with error %d.\n", static_cast<int>(error));
        return false;
    }
    return true;
}

// Returns the record's supported field, or 0 when there is no CUI interface, no block for the
// display or a failed read. Success codes other than S_OK also give 0. m_cui is tested before the
// lock is taken.
int CIntelNODDCDriver::is_saturation_supported(VMKSDK::IDisplay* display)
{
    if (!m_cui)
        return 0;
    Lock();
    CAutoUnlock unlock(this);
    sIntelVendorInfo block{};
    if (!blockOf(display, block))
        return 0;
    IntelCui::sCuiColorData data{};
    data.monitorId = block.monitorId;
    GUID guid = IntelCui::kColorGuid;
    ULONG error = 0;
    const HRESULT result = m_cui->GetDeviceData(&guid, sizeof data, reinterpret_cast<BYTE*>(&data), &error);
    if (FAILED(result)) {
        std::printf("[CIntelNODDCDriver::is_saturation_supported] GetDeviceData Failed.\n");
        std::printf("hr = 0x%x\n", 0x80004005u);
        std::printf("dwError = 0x%x\n", static_cast<unsigned>(error));
        return 0;
    }
    return result == S_OK ? static_cast<int>(data.supported) : 0;
}

// Writes a CSC record whose bEnable carries value and whose two matrices are identities, replacing
// any matrices set through SetDisplayGamut. Returns true only when check passes.
bool CIntelNODDCDriver::SetSaturation(VMKSDK::IDisplay* display, int value)
{
    Lock();
    CAutoUnlock unlock(this);
    sIntelVendorInfo block{};
    if (!m_cui || !blockOf(display, block))
        return false;
    sCuiCscData data{};
    data.bEnable = value;
    data.ulReserved = block.monitorId;
    setIdentity(data.matrixA);
    setIdentity(data.matrixB);
    data.flag = 1;
    data.dwFlag = 1;
    GUID guid = IntelCui::kCscGuid;
    ULONG error = 0;
    try {
        check(m_cui->SetDeviceData(&guid, sizeof data, reinterpret_cast<BYTE*>(&data), &error));
        return true;
    } catch (const _com_error& failure) {
        // A rejected conversion is a failed operation, not a reason to end the process.
        DebugLog("[CIntelNODDCDriver::SetSaturation] SetDeviceData failed: 0x%08X, error %d.\n",
                 static_cast<unsigned>(failure.Error()), static_cast<int>(error));
        return false;
    }
}
