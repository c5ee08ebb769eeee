#pragma once
// What the gamma plug-in keeps per display: the emulated controls and the user colour gains.
// Their bytes in the "<UID>gdi.settings" file are written and read by GammaSettingsFile.
#include <cstdint>

namespace VMK {

// The emulated controls of one display; the fields are fractions 0 to 1 and VCP values.
struct _GDI_Setting {
    static constexpr std::int32_t kSize = 64;
    // The colour presets whose gains the user sets (VCP 0x14 user 1 to 3).
    static constexpr std::int32_t kUserPreset = 11;
    static constexpr bool isUserPreset(std::int32_t preset) noexcept { return preset >= 11 && preset <= 13; }

    std::int32_t size = kSize;      // always kSize
    double brightness = 0.5;        // VCP 0x10 / 100
    double contrast = 0.5;          // VCP 0x12 / 100
    double redGain = 1.0;           // VCP 0x16 / 100
    double greenGain = 1.0;         // VCP 0x18 / 100
    double blueGain = 1.0;          // VCP 0x1A / 100
    std::int32_t colorPreset = kUserPreset; // VCP 0x14
    std::int32_t displayMode = 0;   // VCP 0xDC
    std::int32_t customRamp = 0;    // nonzero: the base ramp lives in the ramp file
};

// The gains the user last chose for the user colour preset, kept while another preset is shown.
struct UserRgb {
    double red = 1.0;
    double green = 1.0;
    double blue = 1.0;
};

} // namespace VMK
