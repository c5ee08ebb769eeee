/*
 * Sets up the control-library display: each pixel-pipeline block index starts as absent until the
 * driver's capability query fills the block, and the EDID comes from the copy kept in that block.
 */
#include "IntelControlDisplay.h"

#include "Driver.h"
#include "color/IntelColorMathDisplay.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kEdidBaseBlock = 128;

} // namespace

CIntelControlDisplay::CIntelControlDisplay()
{
    m_block.lut1dIndex = kIntelControlNoBlock;
    m_block.matrixIndex = kIntelControlNoBlock;
    m_block.lut3dIndex = kIntelControlNoBlock;
}

bool CIntelControlDisplay::identityEdid(unsigned char* edid)
{
    // The block's copy, filled once the enumeration read it.
    if (std::all_of(std::begin(m_block.edid), std::end(m_block.edid), [](std::uint8_t b) { return b == 0; }))
        return false;
    // Only the 128-byte base block is copied, so the caller's buffer needs at least that much
    // room.
    std::memcpy(edid, m_block.edid, kEdidBaseBlock);
    return true;
}

std::shared_ptr<ColorMathDisplay> CIntelControlDisplay::makeColorMath(const std::string& name)
{
    return std::make_shared<IntelColorMathDisplay>(this, name);
}
