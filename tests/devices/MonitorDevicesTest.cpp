// SetupAPI's monitor class: the monitors present, their properties, and the EDID in each
// monitor's hardware key, read whole.
#include "support/MachineTest.h"
#include "support/TestEdids.h"

#include <sim/Displays.h>

#include <setupapi.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// Builds a machine whose one adapter has three monitors, one marked as never connected, and checks
// what SetupAPI's monitor class reports. It checks which instances are listed with and without
// DIGCF_PRESENT, each one's hardware id, description and class, and the EDID read whole from the
// device key. The fixture's property helper reads a narrow registry property into a zeroed
// 256-byte buffer. When the call fails it returns a marker text instead, so a missing property
// shows up in the compared value and not as a separate error.
std::string monitorsDescription()
{
    return R"(<machine name="monitor-devices"><displays>
  <adapter name="GPU" sources="3">
    <monitor id="philips" description="PHL 272B7Q"><edid>)" + test::edidHex("002_Philips_PHLC0CF") + R"(</edid></monitor>
    <monitor id="off" connected="false"><edid>)" + test::edidHex("030_AOC_AOC2701") + R"(</edid></monitor>
    <monitor id="dell"><edid>)" + test::edidHex("021_Dell_DEL40EE") + R"(</edid></monitor>
  </adapter>
</displays></machine>)";
}

class MonitorDevicesTest : public test::MachineTest {
protected:
    MonitorDevicesTest() : MachineTest(1.0, monitorsDescription()) {}

    std::string property(HDEVINFO devices, SP_DEVINFO_DATA& device, DWORD which)
    {
        char text[256] = {};
        if (!SetupDiGetDeviceRegistryPropertyA(devices, &device, which, nullptr, reinterpret_cast<PBYTE>(text),
                                               sizeof text, nullptr))
            return "<missing>";
        return text;
    }
};

TEST_F(MonitorDevicesTest, ListsThePresentMonitorsWithTheirEdidInTheHardwareKey)
{
    HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_MONITOR, nullptr, nullptr, DIGCF_PRESENT);
    ASSERT_NE(devices, INVALID_HANDLE_VALUE);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    std::vector<std::string> hardwareIds;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(devices, i, &device); ++i) {
        EXPECT_EQ(device.ClassGuid, GUID_DEVCLASS_MONITOR);
        hardwareIds.push_back(property(devices, device, SPDRP_HARDWAREID));
    }
    // The loop ends when enumeration fails. ERROR_NO_MORE_ITEMS shows it ran past the last device
    // and did not stop on a failing one.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_ITEMS));
    // Only two ids appear: the monitor with connected="false" is not present, so the list goes
    // straight from the Philips to the Dell.
    EXPECT_EQ(hardwareIds, (std::vector<std::string>{"MONITOR\\PHLC0CF", "MONITOR\\DEL40EE"}));

    ASSERT_TRUE(SetupDiEnumDeviceInfo(devices, 0, &device));
    EXPECT_EQ(property(devices, device, SPDRP_DEVICEDESC), "PHL 272B7Q");
    EXPECT_EQ(property(devices, device, SPDRP_CLASS), "Monitor");

    HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    ASSERT_NE(key, static_cast<HKEY>(INVALID_HANDLE_VALUE));
    // The EDID has an extension block: a 128-byte buffer is too small, as on Windows.
    BYTE edid[512] = {};
    // The first query offers 128 of the buffer's 512 bytes. The call fails with ERROR_MORE_DATA
    // and writes the size it needs, 256, into size: the base block plus one extension of 128 bytes
    // each.
    DWORD size = 128;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "EDID", nullptr, &type, edid, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 256u);
    // Size must be reset to the whole buffer because the failed query overwrote it with 256.
    size = sizeof edid;
    ASSERT_EQ(RegQueryValueExA(key, "EDID", nullptr, &type, edid, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_BINARY));
    EXPECT_EQ(std::vector<unsigned char>(edid, edid + size), test::edidBytes("002_Philips_PHLC0CF"));
    RegCloseKey(key);
    SetupDiDestroyDeviceInfoList(devices);
}

TEST_F(MonitorDevicesTest, WithoutThePresentFlagEveryInstanceWindowsKeptIsListed)
{
    // The Dell goes; the AOC was never connected, so Windows has no instance of it.
    machine().component<sim::Displays>().unplug(L"dell");
    // Without DIGCF_PRESENT the unplugged Dell is still listed beside the Philips, giving 2. The
    // monitor that was never connected is not.
    HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_MONITOR, nullptr, nullptr, 0);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    DWORD count = 0;
    while (SetupDiEnumDeviceInfo(devices, count, &device))
        ++count;
    EXPECT_EQ(count, 2u);
    // The display class lists the adapter alone.
    HDEVINFO adapters = SetupDiGetClassDevsW(&GUID_DEVCLASS_DISPLAY, nullptr, nullptr, DIGCF_PRESENT);
    EXPECT_TRUE(SetupDiEnumDeviceInfo(adapters, 0, &device));
    EXPECT_FALSE(SetupDiEnumDeviceInfo(adapters, 1, &device));
    SetupDiDestroyDeviceInfoList(adapters);
    SetupDiDestroyDeviceInfoList(devices);
}

} // namespace
