// GDI gamma ramps of the displays, through device contexts.
#include "LabMachine.h"

#include <windows.h>

#include <array>

namespace {

using Ramp = std::array<WORD, 3 * 256>;

// Three channels of 256 entries each. Entry i maps i % 256 onto the full 16-bit range, for example
// 1 → 257 and 255 → 65535.
Ramp identity()
{
    Ramp ramp{};
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = WORD((i % 256) * 257);
    return ramp;
}

// Each channel scaled; 0.6 of full scale at most strays 102/256 from identity.
Ramp scaled(double red, double green, double blue)
{
    Ramp ramp = identity();
    const double gains[3] = {red, green, blue};
    // i / 256 selects the channel's gain: 0 for red, 1 for green, 2 for blue. The scaled value is
    // truncated to a WORD.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = WORD(ramp[i] * gains[i / 256]);
    return ramp;
}

class GammaRampTest : public test::LabMachineTest {};

TEST_F(GammaRampTest, EachDisplayKeepsItsOwnRamp)
{
    const HDC first = CreateDCW(L"DISPLAY", L"\\\\.\\DISPLAY1", nullptr, nullptr);
    // A null driver name with a device name also opens a display context.
    const HDC fourth = CreateDCW(nullptr, L"\\\\.\\DISPLAY4", nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(fourth, nullptr);
    Ramp read{};
    ASSERT_TRUE(GetDeviceGammaRamp(first, read.data()));
    // A display starts with the identity ramp.
    EXPECT_EQ(read, identity());

    Ramp warm = scaled(1.0, 0.9, 0.7);
    Ramp dim = scaled(0.6, 0.6, 0.6);
    ASSERT_TRUE(SetDeviceGammaRamp(first, warm.data()));
    ASSERT_TRUE(SetDeviceGammaRamp(fourth, dim.data()));
    ASSERT_TRUE(GetDeviceGammaRamp(first, read.data()));
    EXPECT_EQ(read, warm);
    ASSERT_TRUE(GetDeviceGammaRamp(fourth, read.data()));
    EXPECT_EQ(read, dim);

    // A context for the whole screen reaches the primary display's ramp.
    const HDC screen = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_TRUE(GetDeviceGammaRamp(screen, read.data()));
    EXPECT_EQ(read, warm);

    // The history holds only the two successful sets, in call order.
    const std::vector<sim::GammaRecord> history = displays().gammaHistory();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].gdiName, L"\\\\.\\DISPLAY1");
    EXPECT_EQ(history[1].gdiName, L"\\\\.\\DISPLAY4");
    // Only the first 768 entries of the recorded ramp are compared with dim.
    EXPECT_TRUE(std::equal(dim.begin(), dim.end(), history[1].ramp.begin()));

    EXPECT_TRUE(DeleteDC(first));
    EXPECT_TRUE(DeleteDC(fourth));
    EXPECT_TRUE(DeleteDC(screen));
    // A second delete of the same handle fails, and the deleted handle can no longer read a ramp.
    EXPECT_FALSE(DeleteDC(first));
    EXPECT_FALSE(GetDeviceGammaRamp(first, read.data()));
}

TEST_F(GammaRampTest, ARampFarFromIdentityIsRefused)
{
    const HDC dc = CreateDCA("\\\\.\\DISPLAY4", nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // At gain 0.3, entry 255 drops from 65535 to 19660, much further from identity than at 0.6.
    Ramp dark = scaled(0.3, 0.3, 0.3);
    EXPECT_FALSE(SetDeviceGammaRamp(dc, dark.data()));
    Ramp read{};
    ASSERT_TRUE(GetDeviceGammaRamp(dc, read.data()));
    EXPECT_EQ(read, identity());
    // A refused ramp leaves the display unchanged and is not recorded.
    EXPECT_TRUE(displays().gammaHistory().empty());
    DeleteDC(dc);
}

TEST_F(GammaRampTest, ContextsOnlyForDisplaysOfTheDesktop)
{
    // \\.\DISPLAY5 is off the desktop and \\.\DISPLAY12 is no device, so neither gets a context.
    EXPECT_EQ(CreateDCW(L"DISPLAY", L"\\\\.\\DISPLAY5", nullptr, nullptr), nullptr) << "off the desktop";
    EXPECT_EQ(CreateDCW(L"DISPLAY", L"\\\\.\\DISPLAY12", nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateDCW(L"WINSPOOL", L"Printer", nullptr, nullptr), nullptr);
    // The device name is passed here as the driver argument of CreateDCA, in mixed case.
    EXPECT_EQ(CreateDCA("\\\\.\\Display1", nullptr, nullptr, nullptr) != nullptr, true) << "names ignore case";
}

} // namespace
