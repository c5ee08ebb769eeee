#pragma once
// A monitor on an AMD adapter. Its EDID and transport go through the AMD driver, which keeps the
// display's ADL indexes in its block. Its colour goes to ADL: the gamut as chromaticities of the
// white and the primaries (units of 1/10000), the regamma ramp, and the colour values.
#include "AMDVendorInfo.h"
#include "DisplayKey.h"
#include "VendorDisplay.h"
#include "color/ColorRecord.h"

#include <string>

class CAMDNODDCDriver;

class CAMDDisplay : public CVendorDisplay {
public:
    // The gamut mode the display works in: the engine builds its records over sRGB's primaries.
    static constexpr int kGamutMode = 64;
    // The pauses of ResetColor while the adapter settles after each step.
    static constexpr DWORD kMatrixSettleMs = 2000;
    static constexpr DWORD kRampSettleMs = 2000;
    static constexpr DWORD kRegammaSettleMs = 6000;
    static constexpr DWORD kColorValueSettleMs = 1000;

    int GetDriverType() override { return kDriverAmd; }
    // A raw message gets its checksum.
    BOOL SendCommandRaw(const unsigned char* bytes, int length) override { return SendCommand(bytes, length); }
    std::uint32_t GetVendorInfoValue() override { return m_block.displayPort; }
    // ADL's large-payload I2C on line 1: a write is framed as a DDC/CI message. `*length` in is
    // the length, out what the driver left of it; the driver's answer.
    int WriteI2C(const unsigned char* bytes, int* length) override;
    int ReadI2C(unsigned char* buffer, int* length) override;

    // Colour operations; 0 for failure, also when the display's driver has no colour part or an
    // operation that needs the engine runs before CreateColorMath.
    //
    // The 48-byte gamut buffer (gamut reference, ADL's gamut data): `*size` in is the room (the
    // driver needs 48 bytes), out the length the driver gave.
    int GetDisplayGamut(void* bytes, int* size) override;
    int SetDisplayGamut(const void* bytes, int size) override;
    // The colour record's gamut reference (bytes 0 to 3) and gamut data (bytes 16 to 59).
    int SetDisplayGamutAndWhitePoint(const sColorRecord* record) override;
    int GetDisplayGamutAndWhitePoint(sColorRecord* record) override;
    // The regamma ramp of the record's tables (from byte 20). The gets fill the tables only when
    // the driver answered.
    int GetDisplayReGamma(VMKSDK::GammaRampRecord* record) override;
    int SetDisplayReGamma(const VMKSDK::GammaRampRecord* record) override;
    int GetDisplayReGammaR1(VMKSDK::GammaRampRecord* record) override;
    int SetDisplayReGammaR1(const VMKSDK::GammaRampRecord* record, int encodeSrgb) override;
    int SetDisplayGammaPower(const VMKSDK::GammaRampRecord* record, int usePower, double gamma) override;
    // SetDisplayReGammaR1 and GetDisplayReGammaR1.
    int SetDisplayGamma(const VMKSDK::GammaRampRecord* record, int encodeSrgb) override;
    int GetDisplayGamma(VMKSDK::GammaRampRecord* record, int unused) override;
    int GetColorTemperatureSource(int* source, int* size) override;
    int SetColorTemperatureSource(const int* source, int* size) override;
    // The native primaries (null: zeros) into the engine, then the EDID's chromaticities over them.
    int SetNativePrimariesFromEdid(const sXyYBlock* primaries, int unused) override;
    // The matrix's columns as the colours of sRGB's primaries: their chromaticities go to ADL as
    // the gamut, with the colour temperature taken from the user's settings.
    int ApplyColorMatrix(const double* matrix, int unused) override;
    int ApplyPreset(const char* name) override;
    // Identity matrix, the engine's ramp, the identity regamma, hue 0 and saturation 100, with a
    // pause after each on the machine clock: the caller is held for 12 s (10 s in the ramp-only
    // creation mode 1), and so is whatever lock it holds, such as the SDK's process-wide lock.
    int ResetColor() override;
    // Kind 0 saturation, 1 hue.
    int SetDisplayColor(int kind, float value) override;
    int GetDisplayColor(int kind, float* current, float* defaultValue, float* minimum, float* maximum,
                        float* step) override;
    // ADL keeps its saturation as a colour value: the request is taken and nothing changes.
    int SetSaturation(int) override { return 1; }
    int IsSaturationSupported() override;

    // The last preset ApplyPreset applied, and the one before it.
    const std::string& PresetName() const noexcept { return m_presetName; }
    const std::string& ProfileName() const noexcept { return m_profileName; }
    // The gamut last set or read.
    std::int32_t SavedGamutReference() const noexcept { return m_savedGamutReference; }
    const sAdlGamutData& SavedGamut() const noexcept { return m_savedGamut; }

    const sAMDVendorInfo& VendorBlock() const noexcept { return m_block; }

protected:
    void* vendorBlock() override { return &m_block; }
    int vendorBlockSize() const override { return sizeof m_block; }
    bool identityEdid(unsigned char* edid) override;
    std::shared_ptr<ColorMathDisplay> makeColorMath(const std::string& name) override;

private:
    CAMDNODDCDriver* colorDriver();
    // The regamma record (R1 form) to the driver; 1 when it took it.
    int sendRegamma(const void* record, const char* operation);

    sAMDVendorInfo m_block{};
    sAdlGamutData m_savedGamut{};
    std::int32_t m_savedGamutReference = 0;
    int m_gamutMode = 0;
    std::string m_presetName;
    std::string m_profileName;
};
