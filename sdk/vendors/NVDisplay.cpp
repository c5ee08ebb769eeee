/*
 * Sets up an NVIDIA display's version-3 I2C record and a 256-entry identity ramp, where i × 257
 * spreads 0..255 over 0..65535 (255 → 65535). It marks the record's port as DDC once a detection
 * result is set, reads the EDID base block through the driver and makes the NVIDIA colour-math
 * object.
 */
#include "NVDisplay.h"

#include "Driver.h"
#include "color/NVidiaColorMathDisplay.h"

#include <cstring>

namespace {

constexpr int kEdidBaseBlock = 128;

} // namespace

CNVDisplay::CNVDisplay()
{
    m_i2c.version = NvApi::VersionOf<NvApi::I2cInfoV3>(3);
    m_i2c.isDdcPort = m_ddcPort;
    for (auto& channel : m_identityRamp.ramp)
        for (int i = 0; i < 256; ++i)
            channel[i] = static_cast<WORD>(i * 257);
}

int CNVDisplay::SetDDCResult(int result)
{
    m_i2c.isDdcPort = 1;
    return CDisplay::SetDDCResult(result);
}

bool CNVDisplay::identityEdid(unsigned char* edid)
{
    // Read afresh each time: the driver's copy is the truth.
    int size = kEdidBaseBlock;
    return GetDriver() && GetDriver()->GetEdid(this, edid, &size);
}

std::shared_ptr<ColorMathDisplay> CNVDisplay::makeColorMath(const std::string& name)
{
    return std::make_shared<NVidiaColorMathDisplay>(this, name);
}
