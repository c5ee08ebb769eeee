// The monitor's GDI gamma ramp and the engine's presets.
#include "ColorMathDisplay.h"

#include <cstdio>

namespace {

// Where the ramp goes when the owning display named no device.
constexpr char kDefaultDevice[] = "\\\\.\\Display1";

} // namespace

int ColorMathDisplay::SetDeviceRamp()
{
    const std::string device = deviceName_.empty() ? kDefaultDevice : deviceName_;
    const HDC dc = CreateDCA(device.c_str(), nullptr, nullptr, nullptr);
    if (!dc) {
        std::puts("Could Not Retrieve Device Context Of The Desktop Window");
        return 0;
    }
    const BOOL set = SetDeviceGammaRamp(dc, &outputRamp_);
    DeleteDC(dc);
    return set;
}

int ColorMathDisplay::ApplyGammaRamp()
{
    outputRamp_ = baseRamp_;
    return SetDeviceRamp();
}

void ColorMathDisplay::RestoreDefaultRamp()
{
    SelectColorMatrix(3);
    outputRamp_ = baseRamp_;
    if (whiteMode_ == 2)
        whitePoint_ = {0.95047f, 1.0f, 1.08883f};
    else if (whiteMode_ == 4)
        whitePoint_ = {0.0f, 0.0f, 0.0f};
    SetDeviceRamp();
}

// No preset store exists: no preset is ever found, and a preset that is not found changes
// neither the engine nor the device (sending the ramp anyway would load the all-zero output
// ramp an engine has before its first ApplyGammaRamp).
void ColorMathDisplay::ApplyPreset(std::string name) {}

int ColorMathDisplay::ApplyPresetRamp(std::string name)
{
    return 0;
}

bool ColorMathDisplay::GetPresetNames(std::vector<std::string>& out)
{
    return false;
}

int ColorMathDisplay::GetPresetIndex(const std::string& name)
{
    return -1;
}

int ColorMathDisplay::GetCurrentPresetName(std::string& out)
{
    return 0;
}
