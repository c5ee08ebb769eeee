#include "AMDDisplay.h"

#include "Driver.h"
#include "color/ATIColorMathDisplay.h"

#include <cstring>

namespace {

constexpr int kEdidBaseBlock = 128;

} // namespace

bool CAMDDisplay::identityEdid(unsigned char* edid)
{
    // The block holds the base block once the driver has read it.
    if (m_block.edid[0] == 0 && m_block.edid[1] == 0xFF) {
        std::memcpy(edid, m_block.edid, kEdidBaseBlock);
        return true;
    }
    int size = kEdidBaseBlock;
    return GetDriver() && GetDriver()->GetEdid(this, edid, &size);
}

std::shared_ptr<ColorMathDisplay> CAMDDisplay::makeColorMath(const std::string& name)
{
    return std::make_shared<ATIColorMathDisplay>(this, name);
}
