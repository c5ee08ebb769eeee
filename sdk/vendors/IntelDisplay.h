#pragma once
// A monitor on an Intel adapter reached through the Intel CUI server. The driver keeps the
// monitor's block in it; the EDID and the DDC/CI transport go through the driver.
#include "DisplayKey.h"
#include "IntelVendorInfo.h"
#include "VendorDisplay.h"

#include <cstdint>

class CIntelDisplay : public CVendorDisplay {
public:
    int GetDriverType() override { return kDriverIntelCui; }
    // The driver's EDID read: `*size` bytes of it (at most 256) are copied; `*size` stays.
    std::uint32_t GetVendorInfoValue() override { return static_cast<std::uint32_t>(m_block.displayPort); }

    const sIntelVendorInfo& VendorBlock() const noexcept { return m_block; }

protected:
    void* vendorBlock() override { return &m_block; }
    int vendorBlockSize() const override { return sizeof m_block; }
    bool identityEdid(unsigned char* edid) override;
    std::shared_ptr<ColorMathDisplay> makeColorMath(const std::string& name) override;
    bool namesColorMathDevice() const override { return true; }

private:
    sIntelVendorInfo m_block{};
};
