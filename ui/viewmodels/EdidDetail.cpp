/*
 * Turns fields of a 128-byte EDID base block into the texts the information page shows.
 * formatEdidDetail picks one detail by the display SDK's property id, and the other two functions
 * each format one fixed field. Every text is printed into a fixed 101-character buffer.
 */
#include "EdidDetail.h"

#include <cmath>
#include <cwchar>

namespace VMK {
namespace {

// The formatted texts are limited to 100 characters.
constexpr size_t kTextBuffer = 101;

// A chromaticity coordinate: the eight high bits in `high`, the two low ones at `shift` of `low`.
double chromaticity(BYTE high, BYTE low, int shift)
{
    // A ten-bit fraction of 1024. For example, high 163 with low bits 3 gives (652|3)=655, and
    // 655/1024 prints as 0.640.
    return static_cast<double>((high << 2) | ((low >> shift) & 3)) / 1024.0;
}

std::wstring pair(const wchar_t* format, double x, double y)
{
    wchar_t text[kTextBuffer];
    std::swprintf(text, kTextBuffer, format, x, y);
    return text;
}

} // namespace

void formatEdidDetail(const BYTE* edid, int detailId, std::wstring& out)
{
    out.clear();
    wchar_t text[kTextBuffer];
    switch (detailId) {
    case kEdidManufactureDate:
        // The year byte counts from 1990, so 29 prints as 2019.
        std::swprintf(text, kTextBuffer, L"Week %02u, %04u", unsigned(edid[16]), unsigned(edid[17]) + 1990);
        out = text;
        break;
    case kEdidVersion:
        std::swprintf(text, kTextBuffer, L"%1u.%1u", unsigned(edid[18]), unsigned(edid[19]));
        out = text;
        break;
    case kEdidGamma:
        // The byte holds gamma times 100, minus 100, so 120 prints as 2.20.
        std::swprintf(text, kTextBuffer, L"%.2f", (edid[23] + 100) / 100.0);
        out = text;
        break;
    case kEdidRedChromaticity:
        out = pair(L"Rx %.3f - Ry %.3f", chromaticity(edid[27], edid[25], 6), chromaticity(edid[28], edid[25], 4));
        break;
    case kEdidGreenChromaticity:
        out = pair(L"Gx %.3f - Gy %.3f", chromaticity(edid[29], edid[25], 2), chromaticity(edid[30], edid[25], 0));
        break;
    case kEdidBlueChromaticity:
        out = pair(L"Bx %.3f - By %.3f", chromaticity(edid[31], edid[26], 6), chromaticity(edid[32], edid[26], 4));
        break;
    case kEdidWhitePoint:
        out = pair(L"Wx %.3f - Wy %.3f", chromaticity(edid[33], edid[26], 2), chromaticity(edid[34], edid[26], 0));
        break;
    default:
        break;
    }
}

std::wstring formatVideoSignal(const BYTE* edid)
{
    // Bit 7 set marks a digital input. Otherwise bits 5 and 6 choose one of the four level texts,
    // which is appended straight after "Analog".
    if (edid[20] & 0x80)
        return L"Digital";
    static const wchar_t* const levels[] = {L"0.700,0.300", L"0.714,0.286", L"1.000,0.400", L"0.700,0.000"};
    return std::wstring(L"Analog") + levels[(edid[20] >> 5) & 3];
}

std::wstring formatScreenSize(const BYTE* edid)
{
    const unsigned width = edid[21] * 10u;
    const unsigned height = edid[22] * 10u;
    // The diagonal is truncated, not rounded. For example, 52 and 29 cm give 520 and 290 mm, a
    // diagonal of about 595.4 mm, and 595.4 × 0.04 = 23.8 prints as 23.
    const int diagonal = static_cast<int>(std::sqrt(double(width) * width + double(height) * height) * 0.04);
    wchar_t text[kTextBuffer];
    std::swprintf(text, kTextBuffer, L"%03umm x %03umm (~%d)", width, height, diagonal);
    return text;
}

} // namespace VMK
