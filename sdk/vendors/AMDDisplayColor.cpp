// The AMD display's colour operations over the AMD colour driver (ADL).
#include "AMDDisplay.h"

#include "AMDDDCDriver.h"
#include "AMDMatrixGamut.h"
#include "AMDNODDCDriver.h"
#include "AMDRegammaRamp.h"
#include "AdlTypes.h"
#include "SdkLog.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

// The byte size of a record's ramp tables; every ramp copy and every driver ramp read is bounded
// by it.
constexpr int kRampBytes = static_cast<int>(sizeof(VMKSDK::GammaRampRecord::ramp));
// The I2C line that WriteI2C and ReadI2C pass to the large-payload transfers.
constexpr int kLargePayloadLine = 1;

// Kind 0 maps to saturation and 1 to hue. Any other kind sends type 0 to the driver.
int colorTypeOf(int kind)
{
    if (kind == 0)
        return Adl::kColorSaturation;
    if (kind == 1)
        return Adl::kColorHue;
    return 0;
}

// A chromaticity in ADL's units, cut toward zero.
std::int32_t adlUnits(float chromaticity)
{
    // Truncation, not rounding: 0.31275 becomes 3127, not 3128.
    return static_cast<std::int32_t>(chromaticity * 10000.0f);
}

VMKSDK::GammaRampRecord identityRamp()
{
    VMKSDK::GammaRampRecord record{};
    for (auto& channel : record.ramp)
        for (int i = 0; i < 256; ++i)
            channel[i] = static_cast<WORD>(i * 257.0);
    return record;
}

} // namespace

CAMDNODDCDriver* CAMDDisplay::colorDriver()
{
    // Null when the display's driver is not the AMD colour driver. Every colour call then returns
    // 0.
    return dynamic_cast<CAMDNODDCDriver*>(GetDriver());
}

int CAMDDisplay::WriteI2C(const unsigned char* bytes, int* length)
{
    // Null when the driver is not the DDC driver, so no I2C is attempted.
    auto* driver = dynamic_cast<CAMDDDCDriver*>(GetDriver());
    if (!driver || !bytes || !length)
        return 0;
    int copy = *length;
    const int result = driver->WriteHWI2C(this, bytes, copy, kLargePayloadLine, true);
    *length = copy;
    return result;
}

int CAMDDisplay::ReadI2C(unsigned char* buffer, int* length)
{
    auto* driver = dynamic_cast<CAMDDDCDriver*>(GetDriver());
    if (!driver || !buffer || !length)
        return 0;
    int copy = *length;
    const int result = driver->ReadHWI2C(this, buffer, copy, kLargePayloadLine);
    *length = copy;
    return result;
}

int CAMDDisplay::GetDisplayGamut(void* bytes, int* size)
{
    CAMDNODDCDriver* driver = colorDriver();
    if (!driver || !bytes || !size)
        return 0;
    // The driver checks the room and touches the caller's bytes and size only when ADL answered.
    return driver->GetDisplayGamut(this, bytes, size) != 0 ? 1 : 0;
}

int CAMDDisplay::SetDisplayGamut(const void* bytes, int size)
{
    // The gamut mode is recorded on the display and the engine before the driver check, so it
    // changes even when the send then fails.
    m_gamutMode = kGamutMode;
    if (ColorMathDisplay* engine = ColorMath())
        engine->SetGamutMode(kGamutMode);
    CAMDNODDCDriver* driver = colorDriver();
    if (!driver || !bytes)
        return 0;
    return driver->SetDisplayGamut(this, bytes, size) != 0 ? 1 : 0;
}

int CAMDDisplay::SetDisplayGamutAndWhitePoint(const sColorRecord* record)
{
    if (!record)
        return 0;
    // Packs the record's gamut reference and gamut data into the buffer layout SetDisplayGamut
    // sends.
    sAmdGamutBuffer work{record->gamutReference, record->body.amd};
    const int result = SetDisplayGamut(&work, sizeof work);
    // The saved gamut changes only when the driver took the new one.
    if (result != 0) {
        m_savedGamutReference = record->gamutReference;
        m_savedGamut = record->body.amd;
    }
    return result;
}

int CAMDDisplay::GetDisplayGamutAndWhitePoint(sColorRecord* record)
{
    if (!record)
        return 0;
    SdkLog::Print(g_pCallLog, 5, "ATI: GetDisplayGamutAndWhitePoint - START.\n");
    // The caller's reference goes in with the gamut data zeroed.
    sAmdGamutBuffer work{record->gamutReference, {}};
    int size = sizeof work;
    const int result = GetDisplayGamut(&work, &size);
    SdkLog::Print(g_pCallLog, 3, "ATI:GetDisplayGamutAndWhitePoint - bRet: %d\n", result);
    // The record is filled on either outcome; after a failure it holds the reference it went in
    // with and zeroed data.
    record->gamutReference = work.reference;
    record->body.amd = work.data;
    // A failed read tells nothing about the display: the gamut kept is the last one known.
    if (result != 0) {
        m_savedGamutReference = work.reference;
        m_savedGamut = work.data;
    }
    SdkLog::Print(g_pCallLog, 5, "ATI:GetDisplayGamutAndWhitePoint - COMPLETE\n");
    return result;
}

int CAMDDisplay::sendRegamma(const void* record, const char* operation)
{
    CAMDNODDCDriver* driver = colorDriver();
    if (!driver)
        return 0;
    if (!driver->SetDisplayReGammaR1(this, record))
        return 0;
    SdkLog::Print(g_pCallLog, 5, "ATI:%s - COMPLETE\n", operation);
    return 1;
}

int CAMDDisplay::SetDisplayReGammaR1(const VMKSDK::GammaRampRecord* record, int encodeSrgb)
{
    if (!record)
        return 0;
    SdkLog::Print(g_pCallLog, 5, "ATI: SetDisplayReGammaR1 - START.\n");
    Adl::RegammaR1 regamma{};
    // With encodeSrgb the ramp goes through the sRGB encoding of AmdRegammaRamp; otherwise the
    // tables are copied as they are.
    if (encodeSrgb) {
        regamma = AmdRegammaRamp::Srgb(*record);
    } else {
        std::memcpy(regamma.ramp, record->ramp, kRampBytes);
    }
    return sendRegamma(&regamma, "SetDisplayReGammaR1");
}

int CAMDDisplay::SetDisplayGammaPower(const VMKSDK::GammaRampRecord* record, int usePower, double gamma)
{
    // A power that makes no curve is refused rather than sent as a ramp of NaNs.
    if (!record || (usePower && !(std::isfinite(gamma) && gamma > 0.0)))
        return 0;
    SdkLog::Print(g_pCallLog, 5, "ATI: SetDisplayGammaPower - START.\n");
    // usePower picks a power curve for gamma; without it the sRGB encoding is used and gamma is
    // ignored.
    const Adl::RegammaR1 regamma = usePower ? AmdRegammaRamp::Power(*record, gamma) : AmdRegammaRamp::Srgb(*record);
    return sendRegamma(&regamma, "SetDisplayGammaPower");
}

int CAMDDisplay::GetDisplayReGammaR1(VMKSDK::GammaRampRecord* record)
{
    CAMDNODDCDriver* driver = colorDriver();
    if (!driver || !record)
        return 0;
    SdkLog::Print(g_pCallLog, 5, "ATI: GetDisplayReGammaR1 - START.\n");
    // A failed read leaves the caller's ramp as it was rather than zeros.
    if (!driver->GetDisplayReGammaR1(this, record->ramp, kRampBytes))
        return 0;
    SdkLog::Print(g_pCallLog, 5, "ATI:GetDisplayReGammaR1 - COMPLETE\n");
    return 1;
}

int CAMDDisplay::GetDisplayReGamma(VMKSDK::GammaRampRecord* record)
{
    CAMDNODDCDriver* driver = colorDriver();
    if (!driver || !record)
        return 0;
    SdkLog::Print(g_pCallLog, 5, "ATI: GetDisplayReGamma - START.\n");
    // A failed read returns 0 with the caller's ramp as it was.
    if (!driver->GetDisplayReGamma(this, record->ramp, kRampBytes))
        return 0;
    SdkLog::Print(g_pCallLog, 5, "ATI:GetDisplayReGamma - COMPLETE\n");
    return 1;
}

int CAMDDisplay::SetDisplayReGamma(const VMKSDK::GammaRampRecord* record)
{
    CAMDNODDCDriver* driver = colorDriver();
    if (!driver || !record)
        return 0;
    SdkLog::Print(g_pCallLog, 5, "ATI: SetDisplayReGamma - START.\n");
    if (!driver->SetDisplayReGamma(this, record->ramp))
        return 0;
    SdkLog::Print(g_pCallLog, 5, "ATI:SetDisplayReGamma - COMPLETE\n");
    return 1;
}

int CAMDDisplay::SetDisplayGamma(const VMKSDK::GammaRampRecord* record, int encodeSrgb)
{
    return SetDisplayReGammaR1(record, encodeSrgb);
}

int CAMDDisplay::GetDisplayGamma(VMKSDK::GammaRampRecord* record, int)
{
    return GetDisplayReGammaR1(record);
}

int CAMDDisplay::GetColorTemperatureSource(int* source, int* size)
{
    CAMDNODDCDriver* driver = colorDriver();
    if (!driver || !source || !size)
        return 0;
    int copy = *size;
    const int result = driver->GetColorTemperatureSource(this, source, copy);
    *size = copy;
    return result;
}

int CAMDDisplay::SetColorTemperatureSource(const int* source, int* size)
{
    CAMDNODDCDriver* driver = colorDriver();
    if (!driver || !source || !size)
        return 0;
    int copy = *size;
    const int result = driver->SetColorTemperatureSource(this, source, copy);
    *size = copy;
    return result;
}

int CAMDDisplay::SetNativePrimariesFromEdid(const sXyYBlock* primaries, int)
{
    ColorMathDisplay* engine = ColorMath();
    if (!engine)
        return 0;
    sXyYBlock block{};
    // A null primaries pointer sets all-zero primaries.
    if (primaries)
        block = *primaries;
    engine->SetNativePrimaries(&block);
    // The EDID's red, green, blue and white chromaticity properties, in that order.
    constexpr int kFirstChromaticityProperty = 126;
    // Reads properties 126 to 129, one each for red, green, blue and white. An empty or unreadable
    // property leaves that entry as set above.
    for (int which = 0; which < 4; ++which) {
        char text[20] = {};
        int size = sizeof text;
        if (GetDisplayInfo(kFirstChromaticityProperty + which, text, &size) && text[0] != '\0')
            engine->ParsePrimaries(which, std::string(text, strnlen(text, sizeof text)));
    }
    return 1;
}

int CAMDDisplay::ApplyColorMatrix(const double* matrix, int)
{
    ColorMathDisplay* engine = ColorMath();
    if (!engine)
        return 0;
    m_gamutMode = kGamutMode;
    engine->SetGamutMode(kGamutMode);
    // A custom gamut is the user's colour, not the monitor's own (its EDID).
    int source = Adl::kColorTemperatureSourceUser;
    int size = sizeof source;
    // The result is not checked: the gamut is still sent if the source could not be set.
    SetColorTemperatureSource(&source, &size);

    double m[9] = {};
    // A null matrix sends the gamut built from an all-zero matrix.
    if (matrix)
        std::memcpy(m, matrix, sizeof m);
    sColorRecord record{};
    record.gamutReference = Adl::kGamutReferenceSource;
    record.body.amd = AmdMatrixGamut::FromMatrix(m);
    return SetDisplayGamutAndWhitePoint(&record);
}

int CAMDDisplay::ApplyPreset(const char* name)
{
    ColorMathDisplay* engine = ColorMath();
    if (!engine || !name)
        return 0;
    // The preset applied before this call becomes the profile name, even if nothing is applied
    // now.
    m_profileName = m_presetName;
    // Mode 0 applies both the gamut and the ramp, 2 only the gamut, and 1 only the ramp. Any other
    // mode applies nothing and returns 0.
    const int mode = ColorMathMode();
    bool applied = false;
    if (mode == 0 || mode == 2) {
        engine->ApplyPreset(name);
        sXyRecord primaries{};
        // The engine's vendor record is read as chromaticities of white and the primaries, then
        // converted to ADL units below.
        engine->GetVendorRecord(&primaries, sizeof primaries);
        sColorRecord record{};
        record.gamutReference = Adl::kGamutReferenceSource;
        sAdlGamutData& gamut = record.body.amd;
        gamut.feature = 3;
        gamut.whiteX = adlUnits(primaries.whiteX);
        gamut.whiteY = adlUnits(primaries.whiteY);
        gamut.redX = adlUnits(primaries.redX);
        gamut.redY = adlUnits(primaries.redY);
        gamut.greenX = adlUnits(primaries.greenX);
        gamut.greenY = adlUnits(primaries.greenY);
        gamut.blueX = adlUnits(primaries.blueX);
        gamut.blueY = adlUnits(primaries.blueY);
        // The preset name is recorded whether or not the driver took the gamut.
        SetDisplayGamutAndWhitePoint(&record);
        m_presetName = name;
        applied = true;
    }
    if (mode == 0 || mode == 1) {
        engine->ApplyPresetRamp(name);
        m_presetName = name;
        applied = true;
    }
    return applied ? 1 : 0;
}

int CAMDDisplay::ResetColor()
{
    ColorMathDisplay* engine = ColorMath();
    if (!engine)
        return 0;
    const int mode = ColorMathMode();
    // The matrix step runs only in modes 0 and 2. The pauses total 2 + 2 + 6 + 1 + 1 = 12 s with
    // it, and 10 s without it.
    if (mode == 0 || mode == 2) {
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        ApplyColorMatrix(identity, sizeof identity);
        Sleep(kMatrixSettleMs);
    }
    engine->ApplyGammaRamp();
    Sleep(kRampSettleMs);
    const VMKSDK::GammaRampRecord identity = identityRamp();
    // Passes encodeSrgb 1, so the identity tables go out through the sRGB encoding.
    SetDisplayReGammaR1(&identity, 1);
    Sleep(kRegammaSettleMs);
    // Hue is set to 0 first, then saturation to 100. Each is a separate driver call with its own
    // pause, and neither result is checked.
    SetDisplayColor(1, 0.0f);
    Sleep(kColorValueSettleMs);
    SetDisplayColor(0, 100.0f);
    Sleep(kColorValueSettleMs);
    return 1;
}

int CAMDDisplay::SetDisplayColor(int kind, float value)
{
    CAMDNODDCDriver* driver = colorDriver();
    if (!driver)
        return 0;
    // The type and value are set; the remaining fields are sent as zeros.
    sAmdColorRequest request{colorTypeOf(kind), value, 0, 0, 0, 0};
    return driver->SetDisplayColor(this, &request) != 0 ? 1 : 0;
}

int CAMDDisplay::GetDisplayColor(int kind, float* current, float* defaultValue, float* minimum, float* maximum,
                                 float* step)
{
    CAMDNODDCDriver* driver = colorDriver();
    if (!driver || !current)
        return 0;
    sAmdColorRequest request{colorTypeOf(kind), 0, 0, 0, 0, 0};
    // The outputs below are written even when the driver fails, carrying whatever the request then
    // holds.
    const int result = driver->GetDisplayColor(this, &request, sizeof request);
    const std::pair<float*, float> outputs[] = {{current, request.current},
                                                {defaultValue, request.defaultValue},
                                                {minimum, request.minimum},
                                                {maximum, request.maximum},
                                                {step, request.step}};
    // Only the non-null outputs are written; current must be non-null, the other four may be.
    for (const auto& [output, value] : outputs)
        if (output)
            *output = value;
    return result != 0 ? 1 : 0;
}

int CAMDDisplay::IsSaturationSupported()
{
    CAMDNODDCDriver* driver = colorDriver();
    // 0 when there is no colour driver, without asking ADL.
    return driver && driver->IsSaturationSupported(this) ? 1 : 0;
}
