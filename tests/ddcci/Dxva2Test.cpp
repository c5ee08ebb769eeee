// Windows' monitor configuration API over the default machine's monitors: the Dell speaks
// DDC/CI, the AOC does not.
#include "support/MachineTest.h"

#include <highlevelmonitorconfigurationapi.h>
#include <lowlevelmonitorconfigurationapi.h>
#include <physicalmonitorenumerationapi.h>
#include <windows.h>

#include <sim/Displays.h>
#include <sim/ddcci/DdcCiMonitors.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Reads the stored capabilities as raw bytes so they can be compared byte for byte with what the
// monitor returns. If the file cannot be opened, the string is empty.
std::string realCapabilities()
{
    std::ifstream file(MONOVUE_TEST_DATA "/caps/16_P2414H.txt", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

class Dxva2Test : public test::MachineTest {
protected:
    Dxva2Test() : MachineTest(kFast) {}

    // The physical monitors behind the desktop monitor at a point.
    std::vector<PHYSICAL_MONITOR> physicalMonitorsAt(LONG x, LONG y)
    {
        // MONITOR_DEFAULTTONULL turns a point that lies on no desktop monitor into a null handle.
        // The expectations below then record the failure, count stays 0, and the caller gets an
        // empty vector.
        const HMONITOR monitor = MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONULL);
        DWORD count = 0;
        // These are EXPECT rather than ASSERT checks because gtest allows ASSERT only in functions
        // that return void.
        EXPECT_TRUE(GetNumberOfPhysicalMonitorsFromHMONITOR(monitor, &count));
        std::vector<PHYSICAL_MONITOR> physical(count);
        EXPECT_TRUE(GetPhysicalMonitorsFromHMONITOR(monitor, count, physical.data()));
        return physical;
    }
    HANDLE dell() { return physicalMonitorsAt(0, 0).at(0).hPhysicalMonitor; }
    // The point x = 3850 lies just past x = 3840, on the desktop monitor where the AOC sits.
    HANDLE aoc() { return physicalMonitorsAt(3840 + 10, 10).at(0).hPhysicalMonitor; }
    // Gives the simulated monitor's own state, so the tests can check what reached the device and
    // not only what the API reports.
    sim::DdcCiResponder& dellSide() { return *machine().component<sim::DdcCiMonitors>().responder("dell-s2817q"); }
};

TEST_F(Dxva2Test, ReadsAndWritesAValueAndTheMonitorsTableChanges)
{
    const auto physical = physicalMonitorsAt(0, 0);
    ASSERT_EQ(physical.size(), 1u);
    EXPECT_STREQ(physical[0].szPhysicalMonitorDescription, L"Dell S2817Q(DP)");
    const HANDLE monitor = physical[0].hPhysicalMonitor;

    MC_VCP_CODE_TYPE type = MC_MOMENTARY;
    DWORD current = 0, maximum = 0;
    // VCP 0x10 is luminance in MCCS. The Dell table holds it as a continuous control, so the type
    // comes back as MC_SET_PARAMETER.
    ASSERT_TRUE(GetVCPFeatureAndVCPFeatureReply(monitor, 0x10, &type, &current, &maximum));
    EXPECT_EQ(type, MC_SET_PARAMETER);
    EXPECT_EQ(current, 75u);
    EXPECT_EQ(maximum, 100u);

    ASSERT_TRUE(SetVCPFeature(monitor, 0x10, 40));
    EXPECT_EQ(dellSide().feature(0x10)->current, 40);
    // The API accepts nullptr for outputs the caller does not need; here only the current value is
    // read.
    ASSERT_TRUE(GetVCPFeatureAndVCPFeatureReply(monitor, 0x10, nullptr, &current, nullptr));
    EXPECT_EQ(current, 40u);
    // Saving makes the monitor store its current values, which savedValues then shows.
    ASSERT_TRUE(SaveCurrentSettings(monitor));
    EXPECT_EQ(dellSide().savedValues().at(0x10), 40);

    // What the user does at the monitor shows in the next read.
    ASSERT_TRUE(dellSide().userTurn(90));
    // After the user's 90 turn, VCP 0xAA reads 2.
    ASSERT_TRUE(GetVCPFeatureAndVCPFeatureReply(monitor, 0xAA, nullptr, &current, nullptr));
    EXPECT_EQ(current, 2u);

    DWORD minimum = 0;
    // Contrast comes from the monitor's table, which starts at 75.
    ASSERT_TRUE(GetMonitorContrast(monitor, &minimum, &current, &maximum));
    EXPECT_EQ(current, 75u);
    ASSERT_TRUE(SetMonitorBrightness(monitor, 55));
    EXPECT_EQ(dellSide().feature(0x10)->current, 55);
    // 101 is above the maximum of 100 read earlier, so the call is refused before anything is
    // written.
    EXPECT_FALSE(SetMonitorBrightness(monitor, 101));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // 0x56 is not in the Dell's table, so the read fails as unsupported rather than returning a
    // value.
    EXPECT_FALSE(GetVCPFeatureAndVCPFeatureReply(monitor, 0x56, nullptr, &current, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GRAPHICS_DDCCI_VCP_NOT_SUPPORTED));
    // DDC/CI carries 16 bits: a wider value is refused, not cut short.
    EXPECT_FALSE(SetVCPFeature(monitor, 0x10, 0x10032));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The value is still 55 from the brightness write, which shows the refused 0x10032 changed
    // nothing.
    EXPECT_EQ(dellSide().feature(0x10)->current, 55);
    EXPECT_TRUE(DestroyPhysicalMonitor(monitor));
}

TEST_F(Dxva2Test, AMonitorWithoutDdcCiFailsAsWindowsDoes)
{
    const HANDLE monitor = aoc();
    DWORD current = 0, maximum = 0, length = 0;
    // With no DDC/CI answer, every call fails with the I2C transmit error, the code Windows gives.
    EXPECT_FALSE(GetVCPFeatureAndVCPFeatureReply(monitor, 0x10, nullptr, &current, &maximum));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GRAPHICS_I2C_ERROR_TRANSMITTING_DATA));
    EXPECT_FALSE(SetVCPFeature(monitor, 0x10, 10));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GRAPHICS_I2C_ERROR_TRANSMITTING_DATA));
    EXPECT_FALSE(GetCapabilitiesStringLength(monitor, &length));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GRAPHICS_I2C_ERROR_TRANSMITTING_DATA));
    EXPECT_FALSE(SaveCurrentSettings(monitor));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GRAPHICS_I2C_ERROR_TRANSMITTING_DATA));
}

TEST_F(Dxva2Test, ARealCapabilitiesStringComesBackWhole)
{
    const HANDLE monitor = dell();
    const std::string expected = realCapabilities();
    DWORD length = 0;
    ASSERT_TRUE(GetCapabilitiesStringLength(monitor, &length));
    // The length counts the terminating null, so it is one more than the text.
    EXPECT_EQ(length, expected.size() + 1);
    // The buffer is prefilled with 'x' so that a short copy or a missing terminator shows up in
    // the comparison.
    std::vector<char> text(length, 'x');
    ASSERT_TRUE(CapabilitiesRequestAndCapabilitiesReply(monitor, text.data(), length));
    EXPECT_EQ(std::string(text.data()), expected);

    // A buffer one byte too small is refused with ERROR_INSUFFICIENT_BUFFER rather than filled
    // with cut-short text.
    EXPECT_FALSE(CapabilitiesRequestAndCapabilitiesReply(monitor, text.data(), length - 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(Dxva2Test, HandlesLiveUntilDestroyedOrTheMonitorGoes)
{
    DWORD count = 0;
    // 0x1234 is no desktop monitor handle, so enumeration is refused with ERROR_INVALID_HANDLE.
    EXPECT_FALSE(GetNumberOfPhysicalMonitorsFromHMONITOR(reinterpret_cast<HMONITOR>(0x1234), &count));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    auto physical = physicalMonitorsAt(0, 0);
    // Once destroyed, the handle is dead: reads fail with the invalid-physical-monitor error, and
    // destroying it again fails.
    ASSERT_TRUE(DestroyPhysicalMonitors(1, physical.data()));
    DWORD current = 0;
    EXPECT_FALSE(GetVCPFeatureAndVCPFeatureReply(physical[0].hPhysicalMonitor, 0x10, nullptr, &current, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GRAPHICS_INVALID_PHYSICAL_MONITOR_HANDLE));
    EXPECT_FALSE(DestroyPhysicalMonitor(physical[0].hPhysicalMonitor));

    const HANDLE monitor = dell();
    // Unplugging leaves the handle open, but the monitor behind it is gone, so calls report that
    // it no longer exists.
    machine().component<sim::Displays>().unplug(L"dell-s2817q");
    EXPECT_FALSE(GetVCPFeatureAndVCPFeatureReply(monitor, 0x10, nullptr, &current, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GRAPHICS_MONITOR_NO_LONGER_EXISTS));
}

TEST_F(Dxva2Test, AClonedDesktopMonitorHasBothPhysicalMonitorsBehindIt)
{
    // Clone mode puts both monitors behind the desktop monitor at the origin. The first answers
    // DDC/CI; the second does not and has the generic description.
    ASSERT_EQ(machine().component<sim::Displays>().showClone(), sim::LayoutError::None);
    const auto physical = physicalMonitorsAt(0, 0);
    ASSERT_EQ(physical.size(), 2u);
    DWORD current = 0;
    EXPECT_TRUE(GetVCPFeatureAndVCPFeatureReply(physical[0].hPhysicalMonitor, 0x10, nullptr, &current, nullptr));
    EXPECT_FALSE(GetVCPFeatureAndVCPFeatureReply(physical[1].hPhysicalMonitor, 0x10, nullptr, &current, nullptr));
    EXPECT_STREQ(physical[1].szPhysicalMonitorDescription, L"Generic PnP Monitor");
}

} // namespace
