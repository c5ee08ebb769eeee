// The Intel display's colour operations over the Intel colour driver.
#include "IntelDisplay.h"

#include "IntelNODDCDriver.h"
#include "SdkLog.h"
#include "color/AkimaSplineInterpolation.h"
#include "color/ColorTypes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// Room offered to the driver for a gamut read; the caller's bytes, up to this many, are copied in
// first.
constexpr int kColorWorkBufferSize = 8192;
// Pause between the two identical identity conversions that ResetColor sends.
constexpr DWORD kResetRepeatMs = 100;

// Layout shared by SetDisplayColor and GetDisplayColor: values[0] is the current value, values[1]
// to values[3] the default, minimum and maximum, and fifth the step.
struct sColorRequest {
    std::int32_t selector;
    float values[4];
    float fifth;
};
static_assert(sizeof(sColorRequest) == CIntelNODDCDriver::kColorRequestBytes, "the colour request is 24 bytes");

// Nine values, row-major, as both matrices: the conversion never runs through an empty matrix.
sColorRecord matrixRecord(const double (&matrix)[9])
{
    sColorRecord record{};
    sCuiCscData& csc = record.body.intel;
    csc.bEnable = 1;
    for (int i = 0; i < 9; ++i) {
        csc.matrixA[i] = static_cast<float>(matrix[i]);
        csc.matrixB[i] = static_cast<float>(matrix[i]);
    }
    csc.dwFlag = 1;
    return record;
}

} // namespace

// Null when the display's driver is not a CIntelNODDCDriver or a class derived from it, such as
// CIntelDriver; every colour call then returns 0.
CIntelNODDCDriver* CIntelDisplay::colorDriver()
{
    return dynamic_cast<CIntelNODDCDriver*>(GetDriver());
}

int CIntelDisplay::GetDisplayGamut(void* bytes, int* size)
{
    CIntelNODDCDriver* driver = colorDriver();
    if (!driver || !bytes || !size || *size < 0)
        return 0;
    // The caller's buffer is copied in before the call, so the driver sees whatever the caller put
    // there, zero-padded to 8192 bytes.
    std::vector<unsigned char> local(kColorWorkBufferSize, 0);
    const int given = std::min(*size, kColorWorkBufferSize);
    std::memcpy(local.data(), bytes, static_cast<size_t>(given));
    int length = kColorWorkBufferSize;
    if (!driver->GetDisplayGamut(this, local.data(), &length))
        return 0;
    // Too little room clears the caller's bytes but still reports success with the full size: room
    // 64 and an image of 92 bytes give 64 zero bytes, *size 92 and a return of 1.
    if (*size < length)
        std::memset(bytes, 0, static_cast<size_t>(*size));
    else
        std::memcpy(bytes, local.data(), static_cast<size_t>(length));
    *size = length;
    return 1;
}

int CIntelDisplay::SetDisplayGamut(const void* bytes, int size)
{
    CIntelNODDCDriver* driver = colorDriver();
    return driver && driver->SetDisplayGamut(this, bytes, size) ? 1 : 0;
}

int CIntelDisplay::SetDisplayGamutAndWhitePoint(const sColorRecord* record)
{
    if (!record)
        return 0;
    std::array<std::uint8_t, kGamutBytes> gamut{};
    // The 92 bytes start at the Intel body of the record, which the header places at record byte
    // 16.
    std::memcpy(gamut.data(), &record->body.intel, kGamutBytes);
    const int result = SetDisplayGamut(gamut.data(), kGamutBytes);
    // The saved gamut changes only when the driver accepted the image.
    if (result)
        m_savedGamut = gamut;
    return result;
}

int CIntelDisplay::GetDisplayGamutAndWhitePoint(sColorRecord* record)
{
    if (!record)
        return 0;
    std::vector<unsigned char> work(kColorWorkBufferSize, 0);
    // With room for 92 bytes, a larger image or a failed read leaves the work buffer's first 92
    // bytes zero, so the record and the saved gamut become zeros.
    int size = kGamutBytes;
    const int result = GetDisplayGamut(work.data(), &size);
    SdkLog::Print(g_pCallLog, 3, "GetDisplayGamutAndWhitePoint - bRet: %d", result);
    std::memcpy(&record->body.intel, work.data(), kGamutBytes);
    std::memcpy(m_savedGamut.data(), work.data(), kGamutBytes);
    SdkLog::Print(g_pCallLog, 3, "GetDisplayGamutAndWhitePoint - COMPLETE");
    return result;
}

int CIntelDisplay::ApplyColorMatrix(const double* matrix, int)
{
    ColorMathDisplay* engine = ColorMath();
    if (!engine)
        return 0;
    // A null matrix reaches the engine as nine zeros.
    sColorMatrix m{};
    if (matrix)
        std::memcpy(m.m, matrix, sizeof m.m);
    // The engine keeps its record and clamps the matrix; its matrix B comes column by column.
    sColorRecord built{};
    engine->BuildVendorMatrix(&m, &built);
    double rowMajor[9] = {};
    // Transposes the engine's matrix B into row-major order: rowMajor[1] (row 0, column 1) takes
    // matrixB[3].
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rowMajor[r * 3 + c] = built.body.intel.matrixB[c * 3 + r];
    const sColorRecord record = matrixRecord(rowMajor);
    return SetDisplayGamutAndWhitePoint(&record);
}

int CIntelDisplay::ApplyPreset(const char* name)
{
    ColorMathDisplay* engine = ColorMath();
    const int mode = ColorMathMode();
    if (!engine || !name)
        return 0;
    // Only modes 0 and 2 send a conversion matrix; every mode goes on to the preset's ramp.
    if (mode == 0 || mode == 2) {
        engine->ApplyPreset(name);
        sColorMatrix vendor{};
        engine->GetVendorRecord(&vendor, sizeof vendor);
        double values[9] = {};
        std::memcpy(values, vendor.m, sizeof values);
        const sColorRecord record = matrixRecord(values);
        // The matrix write's result is not checked; the method returns 1 whenever the engine and
        // name exist.
        SetDisplayGamutAndWhitePoint(&record);
    }
    engine->ApplyPresetRamp(name);
    return 1;
}

int CIntelDisplay::ResetColor()
{
    ColorMathDisplay* engine = ColorMath();
    if (!engine)
        return 0;
    const int mode = ColorMathMode();
    if (mode == 0 || mode == 2) {
        sColorRecord record{};
        sCuiCscData& csc = record.body.intel;
        // Entries 0, 4 and 8 are the diagonal of a row-major 3x3 matrix, so both matrices become
        // the identity.
        for (int i = 0; i < 3; ++i)
            csc.matrixA[i * 4] = csc.matrixB[i * 4] = 1.0f;
        csc.dwFlag = 1;
        SetDisplayGamutAndWhitePoint(&record);
        // The same identity conversion goes out twice, 100 ms apart, and neither result is
        // checked.
        Sleep(kResetRepeatMs);
        SetDisplayGamutAndWhitePoint(&record);
        VMKSDK::GammaRampRecord identity{};
        for (auto& channel : identity.ramp)
            for (int i = 0; i < 256; ++i)
                channel[i] = static_cast<WORD>(i * 257);
        SetDisplayGamma(&identity, 0);
        TestHW3DLUT();
    }
    // The engine's own ramp is applied in every mode, after any identity settings above.
    engine->ApplyGammaRamp();
    return 1;
}

int CIntelDisplay::SetDisplayGamma(const VMKSDK::GammaRampRecord* ramp, int)
{
    CIntelNODDCDriver* driver = colorDriver();
    if (!driver || !ramp)
        return 0;
    VMKSDK::GammaRampRecord resampled{};
    // The knots lie evenly on 0 to 1, one per ramp entry, and the spline is evaluated back at
    // those same positions.
    std::vector<double> x(256);
    for (int e = 0; e < 256; ++e)
        x[e] = e / 255.0;
    try {
        for (int channel = 0; channel < 3; ++channel) {
            std::vector<double> y(256);
            for (int e = 0; e < 256; ++e)
                y[e] = ramp->ramp[channel][e] / 65535.0;
            AkimaSplineInterpolation spline;
            spline.SetPoints(x, y);
            for (int i = 0; i < 256; ++i) {
                const float value = static_cast<float>(spline.Value(i / 255.0));
                // The value is truncated, not rounded: 0.5 gives 32767.5 and is stored as 32767.
                resampled.ramp[channel][i] = static_cast<WORD>(static_cast<int>(value * 65535.0f));
            }
        }
    } catch (const std::runtime_error&) {
        return 0;
    }
    // The driver receives the whole resampled record as raw bytes.
    return driver->SetDisplayGamma(this, reinterpret_cast<const unsigned char*>(&resampled), sizeof resampled) ? 1 : 0;
}

int CIntelDisplay::GetDisplayGamma(VMKSDK::GammaRampRecord* ramp, int)
{
    CIntelNODDCDriver* driver = colorDriver();
    if (!driver || !ramp)
        return 0;
    VMKSDK::GammaRampRecord read{};
    if (!driver->GetDisplayGamma(this, reinterpret_cast<unsigned char*>(&read), sizeof read))
        return 0;
    std::memcpy(ramp->ramp, read.ramp, sizeof ramp->ramp);
    return 1;
}

int CIntelDisplay::SetDisplayColor(int kind, float value)
{
    CIntelNODDCDriver* driver = colorDriver();
    if (!driver)
        return 0;
    sColorRequest request{};
    // Kind 1 selects set 1; every other kind, including 0 and negative values, selects set 0.
    request.selector = kind == 1 ? 1 : 0;
    request.values[0] = value;
    return driver->SetDisplayColor(this, &request) ? 1 : 0;
}

int CIntelDisplay::GetDisplayColor(int kind, float* current, float* defaultValue, float* minimum, float* maximum,
                                   float* step)
{
    CIntelNODDCDriver* driver = colorDriver();
    if (!driver || !current)
        return 0;
    sColorRequest request{};
    request.selector = kind == 1 ? 1 : 0;
    int size = sizeof request;
    // The outputs are filled from the request whether or not the read succeeded; only the return
    // value tells the caller which.
    const bool read = driver->GetDisplayColor(this, &request, &size);
    *current = request.values[0];
    float* outputs[] = {defaultValue, minimum, maximum};
    for (int i = 0; i < 3; ++i)
        if (outputs[i])
            *outputs[i] = request.values[i + 1];
    if (step)
        *step = request.fifth;
    return read ? 1 : 0;
}

int CIntelDisplay::SetSaturation(int value)
{
    CIntelNODDCDriver* driver = colorDriver();
    return driver && driver->SetSaturation(this, value) ? 1 : 0;
}

int CIntelDisplay::IsSaturationSupported()
{
    CIntelNODDCDriver* driver = colorDriver();
    return driver ? driver->is_saturation_supported(this) : 0;
}

int CIntelDisplay::EnableSW3DLUT(int flag)
{
    CIntelNODDCDriver* driver = colorDriver();
    return driver ? driver->EnableSW3DLUT(flag) : 0;
}

int CIntelDisplay::EnableHW3DLUT(int flag)
{
    CIntelNODDCDriver* driver = colorDriver();
    return driver ? driver->EnableHW3DLUT(flag) : 0;
}

int CIntelDisplay::IsHW3DLUTEnabled()
{
    CIntelNODDCDriver* driver = colorDriver();
    return driver && driver->IsHW3DLUTEnabled() ? 1 : 0;
}

int CIntelDisplay::Get3DLUTSize(int* size)
{
    if (!size)
        return 0;
    // The size is fixed at 17 x 17 x 17 = 4913 entries and is not read from the driver.
    m_lutSize = kLutEntries;
    *size = kLutEntries;
    return 1;
}

int CIntelDisplay::GetGammaLUTSize(int* size)
{
    if (!size)
        return 0;
    m_gammaSize = kGammaEntries;
    *size = kGammaEntries;
    return 1;
}

int CIntelDisplay::GetCustom3DLUT(unsigned char* bytes, int* length)
{
    CIntelNODDCDriver* driver = colorDriver();
    if (!driver || !bytes || !length || *length < 0)
        return 0;
    std::vector<unsigned char> buffer(kCustomLutBytes, 0);
    // As in GetDisplayGamut, the caller's bytes, up to 20000, seed the buffer and the driver is
    // offered the full 20000.
    std::memcpy(buffer.data(), bytes, static_cast<size_t>(std::min(*length, kCustomLutBytes)));
    int size = kCustomLutBytes;
    if (!driver->Get3DLUT(this, buffer.data(), &size))
        return 0;
    // The table goes back only where the caller has room for it.
    if (*length < size)
        return 0;
    // When the caller's room is too small, neither the bytes nor *length are changed.
    std::memcpy(bytes, buffer.data(), static_cast<size_t>(size));
    *length = size;
    return 1;
}

int CIntelDisplay::SetCustom3DLUT(const unsigned char* bytes, int length)
{
    CIntelNODDCDriver* driver = colorDriver();
    if (!driver || !bytes || length < 0)
        return 0;
    std::vector<unsigned char> buffer(kCustomLutBytes, 0);
    // Input longer than 20000 bytes is cut there; the identity table's 4913 x 4 = 19652 bytes fit.
    int size = std::min(length, kCustomLutBytes);
    std::memcpy(buffer.data(), bytes, static_cast<size_t>(size));
    return driver->Set3DLUT(this, buffer.data(), &size) ? 1 : 0;
}

int CIntelDisplay::TestHW3DLUT()
{
    CIntelNODDCDriver* driver = colorDriver();
    if (!driver)
        return 0;
    // The hardware switch chooses the packing: the 10-bit identity for the hardware table,
    // otherwise the 8-bit one.
    const bool hardware = driver->IsHW3DLUTEnabled();
    if (hardware) {
        std::printf("HW 3D LUT Test\n");
        CIntelNODDCDriver::PackHardwareIdentityLut(m_lut.data());
    } else {
        CIntelNODDCDriver::FillIdentityLut(m_lut.data());
    }
    int size = kLutBytes;
    // Always sends the whole 19652-byte table held in m_lut.
    return driver->Set3DLUT(this, m_lut.data(), &size) ? 1 : 0;
}
