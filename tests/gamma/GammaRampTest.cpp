// The ramp arithmetic, the colour-preset gains and loading a ramp into an adapter output.
#include "support/MachineTest.h"

#include <FrameworkTrace.h>
#include <GammaRamp.h>

#include <sim/Displays.h>

#include <windows.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Tables = std::array<std::uint16_t, 768>;

// Builds a ramp from only a brightness and a contrast, leaving every other setting field at its
// default, and returns the 768 computed entries: three channels of 256, with channel c's entry i
// at c * 256 + i.
Tables tablesOf(double brightness, double contrast)
{
    VMK::GammaRamp ramp;
    VMK::_GDI_Setting setting;
    setting.brightness = brightness;
    setting.contrast = contrast;
    ramp.applySetting(setting);
    Tables tables{};
    ramp.computeTables(tables.data());
    return tables;
}

struct EntryCase {
    const char* name;
    double brightness;
    double contrast;
    // Both bounds are inclusive, so first == last checks a single entry in each of the three
    // channels.
    int first;  // entries first..last (every channel) hold value
    int last;
    std::uint16_t value;
};

TEST(GammaRampTest, EntriesOverTheIdentityBase)
{
    // At brightness 1.0 an offset of 16384 is added to the identity i * 257. Entry 191 is 49087 +
    // 16384 = 65471, and entry 192 would be 65728, so it clips to 65535. Brightness 0 subtracts
    // the same offset, so entry 64 is 16448 - 16384 = 64. Contrast 1.0 scales by 1.25, so entry 1
    // is 321.25, held as 321. Contrast 0 scales by 0.75, so entry 1 is 192.75, held as 193.
    const EntryCase cases[] = {
        {"brightness 1.0 lifts black", 1.0, 0.5, 0, 0, 16384},
        {"brightness 1.0 below the clip", 1.0, 0.5, 191, 191, 65471},
        {"brightness 1.0 clips the top", 1.0, 0.5, 192, 255, 65535},
        {"brightness 0 clips the bottom", 0.0, 0.5, 0, 63, 0},
        {"brightness 0 above the clip", 0.0, 0.5, 64, 64, 64},
        {"brightness 0 lowers white", 0.0, 0.5, 255, 255, 49151},
        {"contrast 1.0 steepens", 0.5, 1.0, 1, 1, 321},
        {"contrast 1.0 clips the top", 0.5, 1.0, 204, 255, 65535},
        {"contrast 0 flattens", 0.5, 0.0, 1, 1, 193},
        {"contrast 0 lowers white", 0.5, 0.0, 255, 255, 49151},
    };
    // Each case is checked on all three channels, because brightness and contrast move the
    // channels alike.
    for (const EntryCase& c : cases) {
        const Tables tables = tablesOf(c.brightness, c.contrast);
        for (int channel = 0; channel < 3; ++channel)
            for (int i = c.first; i <= c.last; ++i)
                EXPECT_EQ(tables[channel * 256 + i], c.value) << c.name << ", channel " << channel << ", entry " << i;
    }
    // The defaults 0.5 and 0.5 add nothing and scale by one, so entry i is i * 257 and 0..255
    // spans exactly 0..65535.
    const Tables neutral = tablesOf(0.5, 0.5);
    for (int i = 0; i < 768; ++i)
        ASSERT_EQ(neutral[i], (i % 256) * 257) << "the defaults give the identity, entry " << i;
}

TEST(GammaRampTest, ControlsPushedFarOutOfRangeOnlyClip)
{
    // Nothing bounds a value from below on its way in: the arithmetic must still give whole
    // clipped tables.
    const Tables dark = tablesOf(-2e7, -2e7);
    // A negative offset under a positive scale drives every entry below zero, so each one clips to
    // 0.
    const Tables bright = tablesOf(-2e7, 2e7);
    for (int i = 0; i < 768; ++i) {
        EXPECT_EQ(dark[i], 65535) << i; // a negative offset times a negative scale
        EXPECT_EQ(bright[i], 0) << i;
    }
}

struct PresetCase {
    int preset;
    int red;   // expected gains in 1/256 of full scale
    int green;
    int blue;
};

// Presets 1 to 10 have rows of their own. Any other value, here 0, 14 and -1, falls back to 256 on
// every channel, that is a gain of 1.0.
TEST(GammaRampTest, ColourPresetsSetTheBalanceInStepsOf256)
{
    const PresetCase cases[] = {
        {1, 249, 256, 242}, {2, 256, 256, 256}, {3, 256, 250, 205}, {4, 256, 253, 218},
        {5, 256, 251, 229}, {6, 256, 250, 240}, {7, 256, 250, 254}, {8, 211, 223, 256},
        {9, 204, 219, 256}, {10, 193, 213, 256},
        // No row: neutral.
        {0, 256, 256, 256}, {14, 256, 256, 256}, {-1, 256, 256, 256},
    };
    for (const PresetCase& c : cases) {
        VMK::GammaRamp ramp;
        VMK::_GDI_Setting setting;
        setting.colorPreset = c.preset;
        setting.redGain = 0.1; // ignored outside the user presets
        ramp.applySetting(setting);
        // A case is compared as a double against its value over 256, so 249 stands for 249 / 256 =
        // 0.97265625.
        EXPECT_DOUBLE_EQ(ramp.redGain(), c.red / 256.0) << "preset " << c.preset;
        EXPECT_DOUBLE_EQ(ramp.greenGain(), c.green / 256.0) << "preset " << c.preset;
        EXPECT_DOUBLE_EQ(ramp.blueGain(), c.blue / 256.0) << "preset " << c.preset;
    }
}

// The settings' gains become a balance whose largest is 1.0: 0.25, 0.5 and 0.5 are each divided by
// 0.5, giving 0.5, 1.0 and 1.0.
TEST(GammaRampTest, UserPresetsTakeTheSettingsGainsAsABalance)
{
    for (int preset : {11, 12, 13}) {
        VMK::GammaRamp ramp;
        VMK::_GDI_Setting setting;
        setting.colorPreset = preset;
        setting.redGain = 0.25;
        setting.greenGain = 0.5;
        setting.blueGain = 0.5;
        ramp.applySetting(setting);
        EXPECT_DOUBLE_EQ(ramp.redGain(), 0.5) << preset;
        EXPECT_DOUBLE_EQ(ramp.greenGain(), 1.0) << preset;
        EXPECT_DOUBLE_EQ(ramp.blueGain(), 1.0) << preset;
    }
}

// A zero channel is raised to 0.001 rather than left dark, and 256 maps to a gain of 1.0. An
// all-zero request returns false and leaves the earlier gains as they were.
TEST(GammaRampTest, UserRgbKeepsEveryChannelLitAndRefusesAllDark)
{
    VMK::GammaRamp ramp;
    EXPECT_TRUE(ramp.setUserRgb(0, 0, 256));
    EXPECT_DOUBLE_EQ(ramp.redGain(), 0.001);
    EXPECT_DOUBLE_EQ(ramp.greenGain(), 0.001);
    EXPECT_DOUBLE_EQ(ramp.blueGain(), 1.0);
    EXPECT_FALSE(ramp.setUserRgb(0, 0, 0));
    EXPECT_DOUBLE_EQ(ramp.redGain(), 0.001);
    EXPECT_DOUBLE_EQ(ramp.blueGain(), 1.0);
}

TEST(GammaRampTest, TablesListTheirRowsUpToTheEndRow)
{
    VMK::GammaRamp ramp;
    int count = 0;
    const VMK::DisplayModeRow* modes = ramp.displayModes(count);
    // The count of 7 includes the end row, which has id -1.
    ASSERT_EQ(count, 7);
    EXPECT_EQ(modes[6].id, -1);
    EXPECT_EQ(modes[1].colorPreset, 5);
    ramp.colorPresets(count);
    // Eleven preset rows are counted, but only ten ids are listed. Because 99 is gone from the
    // list, the call replaces the list's contents rather than appending to them.
    EXPECT_EQ(count, 11);
    std::list<int> ids{99};
    EXPECT_TRUE(ramp.listColorPresets(ids));
    EXPECT_EQ(ids, (std::list<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

class GammaRampBuildTest : public test::MachineTest {
protected:
    // The simulated displays component records every ramp an adapter output accepts.
    sim::Displays& displays() { return machine().component<sim::Displays>(); }
};

TEST_F(GammaRampBuildTest, LoadsTheTablesIntoTheNamedOutput)
{
    VMK::GammaRamp ramp;
    VMK::_GDI_Setting setting;
    setting.brightness = 1.0;
    ramp.applySetting(setting);
    ramp.setDeviceName(L"\\\\.\\DISPLAY1");
    // Brightness 1.0 gives the same entries as the arithmetic test: 16384 at red entry 0 and 65471
    // at green entry 191.
    ASSERT_TRUE(ramp.build());
    const std::vector<sim::GammaRecord> history = displays().gammaHistory();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].gdiName, L"\\\\.\\DISPLAY1");
    EXPECT_EQ(history[0].ramp[0], 16384);
    EXPECT_EQ(history[0].ramp[256 + 191], 65471);
}

TEST_F(GammaRampBuildTest, WithoutAnOutputOrARampTheDeviceTakesNothingChanges)
{
    // Traces are switched on so that the CreateDC line counted below is written to the machine's
    // debug output.
    SetTraceLevel(3);
    VMK::GammaRamp unnamed;
    // With no device name set, build has no output to load into and fails.
    EXPECT_FALSE(unnamed.build());

    VMK::GammaRamp nowhere;
    nowhere.setDeviceName(L"\\\\.\\DISPLAY9");
    // The default machine has no output of this name.
    EXPECT_FALSE(nowhere.build());

    // Gains 40, 60, 100 under the user preset: red ends at 26112, 153 steps of 256 from
    // white, beyond what the default machine's adapters take.
    VMK::GammaRamp refused;
    VMK::_GDI_Setting setting;
    setting.redGain = 0.4;
    setting.greenGain = 0.6;
    refused.applySetting(setting);
    refused.setDeviceName(L"\\\\.\\DISPLAY1");
    Tables tables{};
    refused.computeTables(tables.data());
    EXPECT_EQ(tables[255], 26112);
    // The tables compute, but the output refuses them, so build returns false.
    EXPECT_FALSE(refused.build());

    // None of the three failed builds reaches the display history, and only one of them writes the
    // CreateDC trace.
    EXPECT_TRUE(displays().gammaHistory().empty());
    size_t traces = 0;
    for (const std::wstring& line : machine().debugOutput().lines())
        traces += line == L"[GammaRamp::build] CreateDC failed.\n" ? 1 : 0;
    EXPECT_EQ(traces, 1u);
}

} // namespace
