#include "CustomLayoutSvg.h"

#include <cmath>
#include <cstdio>

namespace VMK {
namespace {

constexpr float kWidth = 580.0f;
constexpr float kHeight = 312.0f;
// Dash lengths that divide each side of the picture evenly.
constexpr const wchar_t* kVerticalDash = L"16.2647,16.2647";
constexpr const wchar_t* kHorizontalDash = L"16.7059,16.7059";

constexpr const wchar_t* kHead =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    L"<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
    L"<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
    L" x=\"0px\" y=\"0px\" viewBox=\"0 0 580 312\" enable-background=\"new 0 0 580 312\" xml:space=\"preserve\""
    L" preserveAspectRatio=\"none\">\n"
    L"<g id=\"background_off\">\n"
    L"<rect y=\"0\" fill=\"#BBBBBB\" width=\"580\" height=\"312\"/>\n"
    L"</g>\n"
    L"<g id=\"custom_partition\">\n";
constexpr const wchar_t* kTail = L"</g></svg>";

bool isFraction(float value)
{
    return std::isfinite(value) && value >= 0.0f && value <= 1.0f;
}

bool isDrawable(const ZoneRect& zone)
{
    return isFraction(zone.left) && isFraction(zone.top) && isFraction(zone.right) && isFraction(zone.bottom);
}

// One decimal of the single-precision value, as "%.1f" prints it widened to double.
std::wstring coordinate(float value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(value));
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

// The product is rounded to single precision before printing, whatever precision the
// arithmetic used.
float scaled(float fraction, float side)
{
    return static_cast<float>(fraction * side);
}

void addLine(std::wstring& svg, const wchar_t* dash, float x1, float y1, float x2, float y2)
{
    svg += L"<line fill=\"none\" stroke=\"#666666\" stroke-width=\"4\" stroke-dasharray=\"";
    svg += dash;
    svg += L"\" x1=\"" + coordinate(x1) + L"\" y1=\"" + coordinate(y1) + L"\" x2=\"" + coordinate(x2) + L"\" y2=\"" +
           coordinate(y2) + L"\"/>\n";
}

} // namespace

std::wstring customLayoutSvg(const ZoneList& zones)
{
    std::wstring svg = kHead;
    for (const ZoneRect& zone : zones) {
        if (!isDrawable(zone))
            continue;
        if (zone.right != 1.0f) {
            const float x = scaled(zone.right, kWidth);
            addLine(svg, kVerticalDash, x, scaled(zone.top, kHeight), x, scaled(zone.bottom, kHeight));
        }
        if (zone.bottom != 1.0f) {
            const float y = scaled(zone.bottom, kHeight);
            addLine(svg, kHorizontalDash, scaled(zone.left, kWidth), y, scaled(zone.right, kWidth), y);
        }
    }
    svg += kTail;
    return svg;
}

} // namespace VMK
