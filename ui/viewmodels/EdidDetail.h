#pragma once
// Texts of one EDID base block's details, as the information page shows them.
#include <windows.h>

#include <string>

namespace VMK {

// The display SDK's numbers of the display-information properties these texts stand for.
enum EdidDetailId : int {
    kEdidManufactureDate = 120, // "Week 12, 2019"
    kEdidVersion = 121,         // "1.3"
    kEdidGamma = 125,           // "2.20"
    kEdidRedChromaticity = 126, // "Rx 0.640 - Ry 0.330"
    kEdidGreenChromaticity = 127,
    kEdidBlueChromaticity = 128,
    kEdidWhitePoint = 129,
};

// One detail of the 128-byte block; any other id leaves `out` empty.
void formatEdidDetail(const BYTE* edid, int detailId, std::wstring& out);
// Byte 20: "Digital", or "Analog" and the signal level.
std::wstring formatVideoSignal(const BYTE* edid);
// Bytes 21 and 22 (centimetres) as millimetres and the diagonal in inches.
std::wstring formatScreenSize(const BYTE* edid);

} // namespace VMK
