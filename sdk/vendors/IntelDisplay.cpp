/*
 * Gives the Intel display its identity EDID from the base block kept in its vendor block, its
 * colour engine, and DDC/CI reads that always start from the display read address.
 */
#include "IntelDisplay.h"

#include "DdcCiFrame.h"
#include "Driver.h"
#include "color/IntelColorMathDisplay.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kIntelEdidBaseBlock = 128;

} // namespace

bool CIntelDisplay::identityEdid(unsigned char* edid)
{
    // The block's copy, filled once the enumeration read it.
    if (std::all_of(std::begin(m_block.edid), std::end(m_block.edid), [](std::uint8_t b) { return b == 0; }))
        return false;
    std::memcpy(edid, m_block.edid, kIntelEdidBaseBlock);
    return true;
}

std::shared_ptr<ColorMathDisplay> CIntelDisplay::makeColorMath(const std::string& name)
{
    return std::make_shared<IntelColorMathDisplay>(this, name);
}

BOOL CIntelDisplay::GetData(unsigned char* buffer, int* length)
{
    // A null buffer or length, or a length of zero or less, is refused before byte 0 is
    // overwritten.
    if (!buffer || !length || *length <= 0)
        return FALSE;
    buffer[0] = DdcCi::kDisplayRead;
    return CVendorDisplay::GetData(buffer, length);
}
