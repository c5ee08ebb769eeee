#pragma once
// The gamma ramp of one adapter output: brightness, contrast and colour gains applied to a base
// ramp, loaded into the output with SetDeviceGammaRamp. Copied freely; one per output in the
// gamma plug-in's ramp map.
#include "GammaRampRecord.h"
#include "GdiSetting.h"

#include <cstdint>
#include <list>
#include <string>

namespace VMK {

// A display mode (VCP 0xDC value) as the ramp emulates it.
struct DisplayModeRow {
    std::int32_t id;         // -1 ends the table
    double brightness;
    double contrast;
    std::int32_t colorPreset;
};

// A colour preset (VCP 0x14 value) as channel weights on a scale of 256; only their ratio to
// the row's largest weight counts.
struct ColorPresetRow {
    std::int32_t id;         // -1 ends the table
    std::int32_t red;
    std::int32_t green;
    std::int32_t blue;
};

class GammaRamp {
public:
    // Gains never drop below this once set, so that no channel goes dark.
    static constexpr double kMinimumGain = 0.001;

    // The display-mode rows and their count, the end row included.
    virtual const DisplayModeRow* displayModes(int& count);
    // The colour-preset rows and their count, the end row included.
    virtual const ColorPresetRow* colorPresets(int& count);

    // Gains in the balance of the three weights, the largest becoming 1.0; false, gains kept,
    // when no weight is above 0.
    bool setUserRgb(int red, int green, int blue);
    // The preset's channel fractions; false, with 1.0 for each, for an id without a row.
    bool findColorPreset(int id, double& red, double& green, double& blue);
    // Takes over brightness, contrast and the gains the setting's colour preset stands for;
    // loads nothing.
    void applySetting(const _GDI_Setting& setting);
    // The ids of the colour-preset rows in table order; false when there are none.
    bool listColorPresets(std::list<int>& ids);
    // Computes the three tables and loads them into the output. True when the device took
    // them; false for an empty device name, an output no adapter answers to, or a ramp the
    // device refuses (the output then keeps the ramp it had).
    bool build();
    // The tables build() loads, without loading them.
    void computeTables(std::uint16_t tables[GammaRampRecord::kTableBytes / 2]) const;

    const std::wstring& deviceName() const noexcept { return m_deviceName; }
    void setDeviceName(const std::wstring& name) { m_deviceName = name; }
    const GammaRampRecord& baseRamp() const noexcept { return m_base; }
    void setBaseRamp(const GammaRampRecord& base) { m_base = base; }
    double brightness() const noexcept { return m_brightness; }
    double contrast() const noexcept { return m_contrast; }
    double redGain() const noexcept { return m_red; }
    double greenGain() const noexcept { return m_green; }
    double blueGain() const noexcept { return m_blue; }

private:
    std::wstring m_deviceName;                             // \\.\DISPLAYn of the output
    double m_brightness = 0.5;                             // 0 to 1, 0.5 neutral
    double m_contrast = 0.5;                               // 0 to 1, 0.5 neutral
    double m_red = 1.0;                                    // channel gains
    double m_green = 1.0;
    double m_blue = 1.0;
    GammaRampRecord m_base = GammaRampRecord::identity();  // the curve the controls shape
};

} // namespace VMK
