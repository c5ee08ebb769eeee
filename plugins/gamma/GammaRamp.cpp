#include "GammaRamp.h"

#include <FrameworkTrace.h>

#include <windows.h>

#include <algorithm>

namespace VMK {

namespace {

const DisplayModeRow kDisplayModes[] = {
    {0, 1.0, 0.5, 8},
    {1, 0.4, 0.79, 5},
    {2, 0.9, 0.8, 5},
    {3, 1.0, 0.5, 5},
    {4, 0.5, 0.5, 11},
    {5, 1.0, 0.5, 5},
    {-1, 0.0, 0.0, 0},
};

// Ids 11 to 13 (the user presets) have no row: their gains come from the user.
const ColorPresetRow kColorPresets[] = {
    {1, 249, 256, 242},  // sRGB
    {2, 255, 255, 255},  // display native
    {3, 256, 250, 205},  // 4000 K
    {4, 256, 253, 218},  // 5000 K
    {5, 256, 251, 229},  // 6500 K
    {6, 256, 250, 240},  // 7500 K
    {7, 256, 250, 254},  // 8200 K
    {8, 211, 223, 255},  // 9300 K
    {9, 204, 219, 255},  // 10000 K
    {10, 193, 213, 255}, // 11500 K
    {-1, 0, 0, 0},
};

constexpr int kEndId = -1;
constexpr double kWeightScale = 256.0;

// One table entry: computed in double and clamped there, so that no value (however far the
// controls were pushed) is converted to an integer out of range.
std::uint16_t entryOf(std::uint16_t base, double gain, double offset, double scale)
{
    const double value = (base * gain + offset) * scale + 0.5;
    return static_cast<std::uint16_t>(std::clamp(value, 0.0, 65535.0));
}

// A fraction as a whole weight of 256, truncated toward zero; held within int's range, so that
// a gain pushed far below 0 stays a (negative) weight rather than an undefined conversion.
int weightOf(double fraction)
{
    const double weight = std::clamp(fraction * kWeightScale, -2147483648.0, 2147483647.0);
    return static_cast<int>(weight);
}

} // namespace

const DisplayModeRow* GammaRamp::displayModes(int& count)
{
    count = static_cast<int>(std::size(kDisplayModes));
    return kDisplayModes;
}

const ColorPresetRow* GammaRamp::colorPresets(int& count)
{
    count = static_cast<int>(std::size(kColorPresets));
    return kColorPresets;
}

bool GammaRamp::setUserRgb(int red, int green, int blue)
{
    const int largest = std::max({red, green, blue});
    if (largest <= 0)
        return false;
    const double m = largest;
    m_red = std::max(red / m, kMinimumGain);
    m_green = std::max(green / m, kMinimumGain);
    m_blue = std::max(blue / m, kMinimumGain);
    return true;
}

bool GammaRamp::findColorPreset(int id, double& red, double& green, double& blue)
{
    red = green = blue = 1.0;
    int count = 0;
    const ColorPresetRow* rows = colorPresets(count);
    for (int i = 0; i < count && rows[i].id != kEndId; ++i) {
        if (rows[i].id != id)
            continue;
        const int largest = std::max({rows[i].red, rows[i].green, rows[i].blue});
        if (largest <= 0)
            return false;
        const double m = largest;
        red = rows[i].red / m;
        green = rows[i].green / m;
        blue = rows[i].blue / m;
        return true;
    }
    return false;
}

void GammaRamp::applySetting(const _GDI_Setting& setting)
{
    m_brightness = setting.brightness;
    m_contrast = setting.contrast;
    double red = setting.redGain;
    double green = setting.greenGain;
    double blue = setting.blueGain;
    if (!_GDI_Setting::isUserPreset(setting.colorPreset))
        findColorPreset(setting.colorPreset, red, green, blue);
    // Both paths go through whole weights of 256, as the user's gains do.
    setUserRgb(weightOf(red), weightOf(green), weightOf(blue));
}

bool GammaRamp::listColorPresets(std::list<int>& ids)
{
    ids.clear();
    int count = 0;
    const ColorPresetRow* rows = colorPresets(count);
    for (int i = 0; i < count && rows[i].id != kEndId; ++i)
        ids.push_back(rows[i].id);
    return !ids.empty();
}

void GammaRamp::computeTables(std::uint16_t tables[GammaRampRecord::kTableBytes / 2]) const
{
    const double offset = (m_brightness - 0.5) * 0.5 * 65536.0;
    const double scale = (m_contrast - 0.5) * 0.5 + 1.0;
    constexpr int n = GammaRampRecord::kEntries;
    for (int i = 0; i < n; ++i) {
        tables[i] = entryOf(m_base.red[i], m_red, offset, scale);
        tables[n + i] = entryOf(m_base.green[i], m_green, offset, scale);
        tables[2 * n + i] = entryOf(m_base.blue[i], m_blue, offset, scale);
    }
}

bool GammaRamp::build()
{
    if (m_deviceName.empty())
        return false;
    HDC dc = CreateDCW(nullptr, m_deviceName.c_str(), nullptr, nullptr);
    if (dc == nullptr) {
        traceInfo(L"[GammaRamp::build] CreateDC failed.\n");
        return false;
    }
    WORD tables[GammaRampRecord::kTableBytes / 2];
    computeTables(tables);
    const bool taken = SetDeviceGammaRamp(dc, tables) != FALSE;
    DeleteDC(dc);
    return taken;
}

} // namespace VMK
