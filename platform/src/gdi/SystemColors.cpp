// The system colours of Windows' default scheme.
#include <windows.h>

#include <array>

namespace {

// Indexed by COLOR_*, as 0xRRGGBB.
constexpr std::array<uint32_t, 31> kDefaultScheme{
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000, 0xB4B4B4,
    0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969,
    0xE3E3E3, 0x000000, 0xFFFFE1, 0xB5B5B5, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,
};

} // namespace

DWORD WINAPI GetSysColor(int index)
{
    // An index outside 0..30 answers 0 with no error set.
    if (index < 0 || index >= static_cast<int>(kDefaultScheme.size()))
        return 0;
    const uint32_t rgb = kDefaultScheme[static_cast<size_t>(index)];
    // The 0xRRGGBB value is split into COLORREF order, and RGB keeps only the low byte of each
    // shift. For example, 0x0078D7 at index 13 gives red 0x00, green 0x78 and blue 0xD7.
    return RGB(rgb >> 16, rgb >> 8, rgb);
}
