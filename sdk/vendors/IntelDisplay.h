#pragma once
// A monitor on an Intel adapter reached through the Intel CUI server. The driver keeps the
// monitor's block in it; the EDID and the DDC/CI transport go through the driver. Its colour
// goes to the server's colour-space conversion (a 92-byte image: bEnable, two 3x3 matrices
// A and B, flags), gamma ramps, colour values and 3D look-up tables through the Intel colour
// driver (CIntelNODDCDriver or the combined CIntelDriver).
#include "DisplayKey.h"
#include "IntelVendorInfo.h"
#include "VendorDisplay.h"
#include "color/ColorRecord.h"

#include <array>
#include <cstdint>

class CIntelNODDCDriver;

class CIntelDisplay : public CVendorDisplay {
public:
    // The 3D table: 17 x 17 x 17 entries of 4 bytes; the caller's look-up table buffers.
    static constexpr int kLutEntries = 4913;
    static constexpr int kLutBytes = kLutEntries * 4;
    static constexpr int kCustomLutBytes = 20000;
    static constexpr int kGammaEntries = 256;
    static constexpr int kGamutBytes = 92;

    int GetDriverType() override { return kDriverIntelCui; }
    std::uint32_t GetVendorInfoValue() override { return static_cast<std::uint32_t>(m_block.displayPort); }
    // A raw message goes through the driver's raw I2C.
    BOOL SendCommandRaw(const unsigned char* bytes, int length) override { return driverSendRaw(bytes, length); }
    // Reads from the monitor's read address 0x6F, whatever byte 0 of the buffer held.
    BOOL GetData(unsigned char* buffer, int* length) override;

    // Colour operations; 1 for success, 0 for failure, also when the display's driver has no
    // colour part. Two of them must not run at the same time on one display.
    //
    // The gamut image (92 bytes) into `bytes`: `*size` in is the room (below the image's size
    // the bytes are cleared instead), out the image's size.
    int GetDisplayGamut(void* bytes, int* size) override;
    // bEnable at 0, matrix A at 8 and matrix B at 44 of `bytes`.
    int SetDisplayGamut(const void* bytes, int size) override;
    // The record's bytes 16 to 107 as the gamut; kept as the saved gamut when the driver took it.
    int SetDisplayGamutAndWhitePoint(const sColorRecord* record) override;
    // The current gamut into the record's bytes 16 to 107 and the saved gamut (zeros when it
    // cannot be read).
    int GetDisplayGamutAndWhitePoint(sColorRecord* record) override;
    // Nine doubles, row-major (null: zeros), as matrices A and B through the engine's record.
    int ApplyColorMatrix(const double* matrix, int unused) override;
    int ApplyPreset(const char* name) override;
    // The identity conversion, ramp and look-up table (matrix path modes), then the engine's ramp.
    int ResetColor() override;
    // The ramp resampled through an Akima spline to the driver.
    int SetDisplayGamma(const VMKSDK::GammaRampRecord* ramp, int unused) override;
    // The driver's ramp into the record's tables.
    int GetDisplayGamma(VMKSDK::GammaRampRecord* ramp, int unused) override;
    // Kind 1 (hue) names the server's first set of colour values, any other kind (saturation)
    // the second.
    int SetDisplayColor(int kind, float value) override;
    // The chosen set's current value into `*current`, the others where their pointer is given.
    int GetDisplayColor(int kind, float* current, float* defaultValue, float* minimum, float* maximum,
                        float* step) override;
    int SetSaturation(int value) override;
    int IsSaturationSupported() override;
    int EnableSW3DLUT(int flag) override;
    int EnableHW3DLUT(int flag) override;
    int IsHW3DLUTEnabled() override;
    int Get3DLUTSize(int* size) override;
    int GetGammaLUTSize(int* size) override;
    // The software table into `bytes` (room for 20000 bytes); `*length` becomes its size.
    int GetCustom3DLUT(unsigned char* bytes, int* length) override;
    int SetCustom3DLUT(const unsigned char* bytes, int length) override;
    // The identity table (10-bit with the hardware table switched on, else 8-bit) to the driver.
    int TestHW3DLUT() override;

    const sIntelVendorInfo& VendorBlock() const noexcept { return m_block; }
    const std::array<std::uint8_t, kGamutBytes>& SavedGamut() const noexcept { return m_savedGamut; }

protected:
    void* vendorBlock() override { return &m_block; }
    int vendorBlockSize() const override { return sizeof m_block; }
    bool identityEdid(unsigned char* edid) override;
    std::shared_ptr<ColorMathDisplay> makeColorMath(const std::string& name) override;

private:
    CIntelNODDCDriver* colorDriver();

    int m_lutSize = 0;
    int m_gammaSize = 0;
    sIntelVendorInfo m_block{};
    std::array<std::uint8_t, kGamutBytes> m_savedGamut{};
    std::array<std::uint8_t, kLutBytes> m_lut{};
};
