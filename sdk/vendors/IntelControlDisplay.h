#pragma once
// A monitor on an Intel adapter reached through the Intel Graphics Control Library. Its EDID and
// DDC/CI transport go through the control-library driver, which keeps the output's handles in
// the display's block. Its colour goes to the output's pixel pipeline: a colour-space matrix
// block (with hue and saturation built into it), a 1D gamma table of the size the hardware
// reports, and a 3D table (an identity, or one generated from hue-sector saturation weights).
#include "DisplayKey.h"
#include "IntelControlTypes.h"
#include "IntelControlVendorInfo.h"
#include "VendorDisplay.h"
#include "color/ColorRecord.h"

#include <cstdint>

class CIntelControlNODDCDriver;

class CIntelControlDisplay : public CVendorDisplay {
public:
    CIntelControlDisplay();

    int GetDriverType() override { return kDriverIntelControlLibrary; }
    // A raw message reaches the driver's raw transport (which it does not carry).
    BOOL SendCommandRaw(const unsigned char* bytes, int length) override { return driverSendRaw(bytes, length); }
    std::uint32_t GetVendorInfoValue() override { return static_cast<std::uint32_t>(m_block.displayPort); }
    const sIntelControlVendorInfo& VendorBlock() const noexcept { return m_block; }

    // Colour operations; 1 for success, 0 for failure, also when the display's driver has no
    // colour part. Two of them must not run at the same time on one display.
    //
    // The library offers no read-back of a 3D table: always 0.
    int GetCustom3DLUT(unsigned char* bytes, int* length) override;
    // N x N x N triples of doubles, `length` bytes.
    int SetCustom3DLUT(const unsigned char* bytes, int length) override;
    // The current 144-byte matrix block: `*size` in is the room (below the block's size the
    // bytes are cleared instead), out the block's size.
    int GetDisplayGamut(void* bytes, int* size) override;
    // A 144-byte matrix block; 1 when the driver took it.
    int SetDisplayGamut(const void* bytes, int size) override;
    // The colour record's bytes 16 to 159 as the matrix block (its type set to the matrix's);
    // the display keeps a copy of the block it sent.
    int SetDisplayGamutAndWhitePoint(const sColorRecord* record) override;
    // The current block into the colour record's bytes 16 to 159 and the kept copy; on failure
    // both stay as they were.
    int GetDisplayGamutAndWhitePoint(sColorRecord* record) override;
    // Nine doubles, row-major (null: zeros), as the block's matrix.
    int ApplyColorMatrix(const double* matrix, int unused) override;
    // Hue (degrees) and saturation (percent added to the chroma) as a BT.709 YCbCr matrix.
    int SetHueSaturation(double hue, double saturation) override;
    int ApplyPreset(const char* name) override;
    // Kind 0 sets the saturation at hue 0; other kinds are not offered (0, nothing sent).
    int SetDisplayColor(int kind, float value) override;
    int GetDisplayColor(int, float*, float*, float*, float*, float*) override { return 0; }
    // The hue and saturation last set.
    int GetPixelConfig(double* hue, double* saturation) override;
    // -100 to 100: a 3D table of one saturation weight, 0.75 to 1.25.
    int SetSaturationLevel(float level) override;
    // The driver has no saturation of its own.
    int SetSaturation(int value) override;
    int Get3DLUTSize(int* size) override;
    int GetGammaLUTSize(int* size) override;
    // The hardware's gamma table as interleaved doubles; refused unless length / 8 is the
    // table's entry count.
    int SetGammaLUT(const void* bytes, int length) override;
    int GetGammaLUT(void* buffer, int* length) override;
    // A 256-entry gamma-ramp record resampled to and from the hardware's table.
    int SetDisplayGamma(const VMKSDK::GammaRampRecord* ramp, int unused) override;
    int GetDisplayGamma(VMKSDK::GammaRampRecord* ramp, int unused) override;
    // The identity matrix, ramp and 3D table (matrix path modes), then the engine's ramp.
    int ResetColor() override;
    // Sends the identity 3D table of the hardware's size; the driver's answer.
    int TestHW3DLUT() override;
    int IsHW3DLUTEnabled() override { return 1; }
    int IsSaturationSupported() override { return 1; }
    int IsPixelTransformSupported() override { return 1; }

    // The kept matrix block.
    const IntelControl::BlockConfig& SavedMatrixBlock() const noexcept { return m_savedBlock; }

protected:
    void* vendorBlock() override { return &m_block; }
    int vendorBlockSize() const override { return sizeof m_block; }
    bool identityEdid(unsigned char* edid) override;
    std::shared_ptr<ColorMathDisplay> makeColorMath(const std::string& name) override;

private:
    CIntelControlNODDCDriver* colorDriver();
    // A colour record carrying the matrix with the block's fixed offsets.
    static sColorRecord matrixRecord(const double matrix[3][3]);

    sIntelControlVendorInfo m_block{};
    IntelControl::BlockConfig m_savedBlock{};
    double m_hue = 0.0;
    double m_saturation = 100.0;
};
