#pragma once
// A monitor on an NVIDIA GPU output. Its EDID and transport go through the NVIDIA driver, which
// keeps the output's block in it and uses its version-3 I2C record for the display's transfers.
// Its colour goes to NVAPI's colour-control record: two 3x4 matrices between a decoding table
// (signal to linear light) and a ramp table (linear light to signal), each 1024 entries of three
// floats. The display keeps the last tables the driver accepted, so a later matrix change keeps
// the gamma; until then it sends the tables of the identity ramp.
#include "DisplayKey.h"
#include "NVVendorInfo.h"
#include "NvApiTypes.h"
#include "VendorDisplay.h"
#include "color/ColorRecord.h"

#include <array>
#include <cstdint>

class CNVNODDCDriver;

class CNVDisplay : public CVendorDisplay {
public:
    CNVDisplay();

    int GetDriverType() override { return kDriverNvidia; }
    // Also marks the I2C record's port as the DDC port.
    int SetDDCResult(int result) override;
    // A raw message gets its checksum.
    BOOL SendCommandRaw(const unsigned char* bytes, int length) override { return SendCommand(bytes, length); }
    std::uint32_t GetVendorInfoValue() override { return m_block.displayPort; }

    // Colour operations; 1 for success, 0 for failure, also when the display's driver has no
    // colour part. Two of them must not run at the same time on one display.
    //
    // The current colour-control record into `bytes`: `*size` in is the room (below the record's
    // size the bytes are cleared instead), out the record's size.
    int GetDisplayGamut(void* bytes, int* size) override;
    // `bytes` of `size` (at least the record's size) sent as they stand.
    int SetDisplayGamut(const void* bytes, int size) override;
    // The current record into the colour record's body (zeros when it cannot be read); the
    // display keeps a copy.
    int GetDisplayGamutAndWhitePoint(sColorRecord* record) override;
    // The colour record's matrices with the kept tables (the identity ramp's before any).
    int SetDisplayGamutAndWhitePoint(const sColorRecord* record) override;
    // The current matrices with tables built from the gamma ramp; kept when the driver takes them.
    int SetDisplayGamma(const VMKSDK::GammaRampRecord* ramp, int unused) override;
    // The colour record's matrices with tables built from the gamma ramp, as one combined table.
    int SetDisplayColorMatrix(const VMKSDK::GammaRampRecord* ramp, const sColorRecord* record) override;
    // Nine doubles, row-major (null: zeros), through the engine's record.
    int ApplyColorMatrix(const double* matrix, int unused) override;
    int ApplyPreset(const char* name) override;
    // The identity matrix and ramp (matrix path modes), then the engine's ramp.
    int ResetColor() override;
    // NVAPI has no saturation of its own: the request is taken and nothing changes. The driver
    // cannot read a gamma ramp back, has no 3D table and no colour values, so GetDisplayGamma,
    // TestHW3DLUT, SetDisplayColor and GetDisplayColor keep the base's 0.
    int SetSaturation(int) override { return 1; }

    // The kept record and tables, for inspection.
    const sNvColorControl& SavedColorRecord() const noexcept { return m_savedRecord; }
    bool HasSavedTables() const noexcept { return m_tablesSaved; }

    // The driver fills and uses these under its lock.
    NvApi::I2cInfoV3& I2cRecord() noexcept { return m_i2c; }
    std::uint8_t DdcPortSetting() const noexcept { return m_ddcPort; }
    const sNVVendorInfo& VendorBlock() const noexcept { return m_block; }

protected:
    void* vendorBlock() override { return &m_block; }
    int vendorBlockSize() const override { return sizeof m_block; }
    bool identityEdid(unsigned char* edid) override;
    std::shared_ptr<ColorMathDisplay> makeColorMath(const std::string& name) override;

private:
    NvApi::I2cInfoV3 m_i2c{};
    std::uint8_t m_ddcPort = 1;
    sNVVendorInfo m_block{};

    using ColorTable = std::array<float, 1024 * 3>;
    CNVNODDCDriver* colorDriver();
    // The record with the tables filled in; the caller keeps the tables alive for the call.
    static void prepareRecord(sNvColorControl& record);

    sNvColorControl m_savedRecord{};
    bool m_tablesSaved = false;
    ColorTable m_savedRamp{};
    ColorTable m_savedDecoding{};
    VMKSDK::GammaRampRecord m_identityRamp{};
};
