#pragma once
// A monitor on an NVIDIA GPU output. Its EDID and transport go through the NVIDIA driver, which
// keeps the output's block in it and uses its version-3 I2C record for the display's transfers.
#include "DisplayKey.h"
#include "NVVendorInfo.h"
#include "NvApiTypes.h"
#include "VendorDisplay.h"

#include <cstdint>

class CNVDisplay : public CVendorDisplay {
public:
    CNVDisplay();

    int GetDriverType() override { return kDriverNvidia; }
    // Also marks the I2C record's port as the DDC port.
    int SetDDCResult(int result) override;
    // The driver's EDID read: `*size` bytes of it (at most 256) are copied; `*size` stays.
    BOOL GetEdid(unsigned char* buffer, int* size) override;
    // A message as given goes to the driver's NoCrc transport; a raw one gets its checksum.
    BOOL SendCommandNoCrc(const unsigned char* bytes, int length) override;
    BOOL SendCommandRaw(const unsigned char* bytes, int length) override;
    std::uint32_t GetVendorInfoValue() override { return m_block.displayPort; }

    // The driver fills and uses these under its lock.
    NvApi::I2cInfoV3& I2cRecord() noexcept { return m_i2c; }
    std::uint8_t DdcPortSetting() const noexcept { return m_ddcPort; }
    const sNVVendorInfo& VendorBlock() const noexcept { return m_block; }

protected:
    void* vendorBlock() override { return &m_block; }
    int vendorBlockSize() const override { return sizeof m_block; }
    bool identityEdid(unsigned char* edid) override;
    std::shared_ptr<ColorMathDisplay> makeColorMath(const std::string& name) override;
    bool namesColorMathDevice() const override { return true; }

private:
    NvApi::I2cInfoV3 m_i2c{};
    std::uint8_t m_ddcPort = 1;
    sNVVendorInfo m_block{};
};
