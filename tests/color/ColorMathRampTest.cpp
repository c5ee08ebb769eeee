// The engine's gamma ramps on the simulated machine's displays: \\.\DISPLAY1 and \\.\DISPLAY2.
#include "FakeColorDisplay.h"

#include "support/MachineTest.h"

#include <color/IntelColorMathDisplay.h>

#include <sim/Displays.h>

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using Ramp = std::array<WORD, 3 * 256>;

// Each channel scaled down, as a warm white does.
Ramp warm()
{
    // The array holds red's 256 entries, then green's, then blue's, as GDI's ramp does; entry i is
    // level i % 256 of channel i / 256, so green at level 255 is 255 × 257 × 0.9 = 58981.5,
    // truncated to 58981.
    Ramp ramp{};
    const double gains[3] = {1.0, 0.9, 0.8};
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = WORD((i % 256) * 257 * gains[i / 256]);
    return ramp;
}

class ColorMathRampTest : public test::MachineTest {
protected:
    // EXPECT rather than ASSERT here, since gtest's ASSERT macros need a function that returns
    // void.
    Ramp deviceRamp(const char* device)
    {
        Ramp ramp{};
        const HDC dc = CreateDCA(device, nullptr, nullptr, nullptr);
        EXPECT_NE(dc, nullptr);
        EXPECT_TRUE(GetDeviceGammaRamp(dc, ramp.data()));
        DeleteDC(dc);
        return ramp;
    }

    void setDeviceRamp(const char* device, Ramp ramp)
    {
        const HDC dc = CreateDCA(device, nullptr, nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        ASSERT_TRUE(SetDeviceGammaRamp(dc, ramp.data()));
        DeleteDC(dc);
    }

    // A byte copy, so the engine's ramps compare with == against ramps read back from the device.
    static Ramp asArray(const sGammaRamp& ramp)
    {
        Ramp out{};
        std::memcpy(out.data(), &ramp, sizeof(ramp));
        return out;
    }

    sim::Displays& displays() { return machine().component<sim::Displays>(); }

    // An initialised engine of a display on the given device (none: empty).
    IntelColorMathDisplay& engineOn(const char* device)
    {
        display_.deviceName = device;
        engine_ = std::make_unique<IntelColorMathDisplay>(&display_, "");
        engine_->Init(0);
        return *engine_;
    }

private:
    test::FakeColorDisplay display_;
    std::unique_ptr<IntelColorMathDisplay> engine_;
};

TEST_F(ColorMathRampTest, TheRampReachesTheDisplaysOwnDevice)
{
    setDeviceRamp("\\\\.\\DISPLAY1", warm());
    setDeviceRamp("\\\\.\\DISPLAY2", warm());
    IntelColorMathDisplay& engine = engineOn("\\\\.\\DISPLAY2");

    // With the starting identity settings the ramp sent is the base ramp itself.
    EXPECT_EQ(engine.ApplyGammaRamp(), TRUE);
    EXPECT_EQ(asArray(engine.OutputRamp()), asArray(engine.BaseRamp()));
    EXPECT_EQ(deviceRamp("\\\\.\\DISPLAY2"), asArray(engine.OutputRamp())) << "reads back as written";
    EXPECT_NE(deviceRamp("\\\\.\\DISPLAY2"), warm());
    EXPECT_EQ(deviceRamp("\\\\.\\DISPLAY1"), warm()) << "the other display keeps its ramp";
    const std::vector<sim::GammaRecord> history = displays().gammaHistory();
    // Two writes made by the test itself, then one by the engine.
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history.back().gdiName, L"\\\\.\\DISPLAY2");
}

TEST_F(ColorMathRampTest, WithoutADeviceNameTheFirstDisplayGetsTheRamp)
{
    setDeviceRamp("\\\\.\\DISPLAY1", warm());
    IntelColorMathDisplay& engine = engineOn("");
    EXPECT_EQ(engine.ApplyGammaRamp(), TRUE);
    EXPECT_EQ(deviceRamp("\\\\.\\DISPLAY1"), asArray(engine.BaseRamp()));
    EXPECT_EQ(displays().gammaHistory().back().gdiName, L"\\\\.\\DISPLAY1");
}

TEST_F(ColorMathRampTest, ADeviceWithoutContextIsReportedAndLeftAlone)
{
    IntelColorMathDisplay& engine = engineOn("\\\\.\\DISPLAY9");
    ::testing::internal::CaptureStdout();
    // The simulated machine has no \\.\DISPLAY9, so no device context is made; the engine returns
    // 0 and prints the message instead of writing.
    EXPECT_EQ(engine.ApplyGammaRamp(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Could Not Retrieve Device Context Of The Desktop Window\n");
    // Empty because this test writes no ramp of its own first.
    EXPECT_TRUE(displays().gammaHistory().empty());
}

TEST_F(ColorMathRampTest, RestoringTheDefaultResetsMatrixWhiteAndRamp)
{
    setDeviceRamp("\\\\.\\DISPLAY1", warm());
    IntelColorMathDisplay& engine = engineOn("\\\\.\\DISPLAY1");
    engine.SelectColorMatrix(2);
    engine.SetWhiteMode(4);
    // Restoring sets the white's X to 0, not to the D65 the engine starts with, and writes the
    // base ramp to the device.
    engine.RestoreDefaultRamp();
    EXPECT_EQ(engine.CurrentColorMatrix().m[0][0], 1.0f);
    EXPECT_EQ(engine.CurrentColorMatrix().m[1][0], 0.0f);
    EXPECT_EQ(engine.WhitePoint().X, 0.0f);
    EXPECT_EQ(deviceRamp("\\\\.\\DISPLAY1"), asArray(engine.BaseRamp()));
}

TEST_F(ColorMathRampTest, AnUnknownPresetLeavesTheDeviceAlone)
{
    setDeviceRamp("\\\\.\\DISPLAY1", warm());
    IntelColorMathDisplay& engine = engineOn("\\\\.\\DISPLAY1");
    // Before any ramp was applied the output ramp is all zero: sending it would black the screen.
    EXPECT_EQ(engine.ApplyPresetRamp("Movie"), 0);
    EXPECT_EQ(deviceRamp("\\\\.\\DISPLAY1"), warm());
    // A fresh engine has no presets: the name is not found and the list stays empty.
    EXPECT_EQ(engine.GetPresetIndex("Movie"), -1);
    std::vector<std::string> names;
    EXPECT_FALSE(engine.GetPresetNames(names));
    EXPECT_TRUE(names.empty());
}

} // namespace
