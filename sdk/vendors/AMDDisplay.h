#pragma once
// A monitor on an AMD adapter. Its EDID and transport go through the AMD driver, which keeps the
// display's ADL indexes in its block.
#include "AMDVendorInfo.h"
#include "DisplayKey.h"
#include "VendorDisplay.h"

class CAMDDisplay : public CVendorDisplay {
public:
    int GetDriverType() override { return kDriverAmd; }
    // The driver's EDID read: `*size` bytes of it (at most 256) are copied; `*size` stays.
    BOOL SendCommandNoCrc(const unsigned char* bytes, int length) override;
    BOOL SendCommandRaw(const unsigned char* bytes, int length) override;
    std::uint32_t GetVendorInfoValue() override { return m_block.displayPort; }

    const sAMDVendorInfo& VendorBlock() const noexcept { return m_block; }

protected:
    void* vendorBlock() override { return &m_block; }
    int vendorBlockSize() const override { return sizeof m_block; }
    bool identityEdid(unsigned char* edid) override;
    std::shared_ptr<ColorMathDisplay> makeColorMath(const std::string& name) override;
    bool namesColorMathDevice() const override { return true; }

private:
    sAMDVendorInfo m_block{};
};
