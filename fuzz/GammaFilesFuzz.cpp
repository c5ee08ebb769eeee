// The gamma plug-in's two per-display files as they are read back: any length, any bytes, read
// as a settings file and as a ramp file, and whatever is taken pushed through the ramp
// arithmetic the screen would get.
#include <GammaRamp.h>
#include <GammaRampFile.h>
#include <GammaSettingsFile.h>

#include <cstddef>
#include <cstdint>

namespace {

bool isFraction(double value)
{
    return value >= 0.0 && value <= 1.0; // false for NaN
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const VMK::GammaSettingsFile::Content content = VMK::GammaSettingsFile::decode(data, size);
    const VMK::_GDI_Setting& setting = content.setting;
    // Whatever was taken lies in the record's range.
    if (!isFraction(setting.brightness) || !isFraction(setting.contrast) || !isFraction(setting.redGain) ||
        !isFraction(setting.greenGain) || !isFraction(setting.blueGain) || !isFraction(content.userRgb.red) ||
        !isFraction(content.userRgb.green) || !isFraction(content.userRgb.blue))
        __builtin_trap();

    VMK::GammaRamp ramp;
    VMK::GammaRampRecord base = VMK::GammaRampRecord::identity();
    if (VMK::GammaRampFile::decode(data, size, base))
        ramp.setBaseRamp(base);
    ramp.applySetting(setting);
    std::uint16_t tables[VMK::GammaRampRecord::kTableBytes / 2];
    ramp.computeTables(tables);
    return 0;
}
