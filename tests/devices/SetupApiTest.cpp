// SetupAPI over the machine's display adapters: the list, their properties and driver keys.
#include "support/MachineTest.h"

#include <setupapi.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// Describes two adapters, each with PCI ids and a few driver-key values, and tests SetupAPI's
// display class against them. It covers the present adapters in order with their descriptions, the
// narrow and wide forms of a property, the hardware id list, and the driver key opened per device.
// The description helper expects the wide device description to be read as REG_SZ. The driverValue
// helper reads a string from a key or one of its subkeys and returns a marker text when the read
// fails, so an absent value shows up in the comparison.
const char* kTwoAdapters = R"(<machine name="adapters">
  <displays>
    <adapter name="Intel(R) UHD Graphics 770" vendor-id="8086" device-id="4680" subsys="30378086" rev="0c" sources="2">
      <driver-value name="DriverDesc">Intel(R) UHD Graphics 770</driver-value>
      <driver-value name="DriverDate">3-21-2024</driver-value>
      <driver-value name="Settings\InstalledDisplayDrivers">igdumdim64</driver-value>
      <monitor id="panel" mode="1920x1080@60" x="0" y="0"><modes>1920x1080@60</modes></monitor>
    </adapter>
    <adapter name="NVIDIA GeForce RTX 3060" vendor-id="10de" device-id="2504" subsys="39763842" rev="a1" sources="2">
      <driver-value name="DriverDesc">NVIDIA GeForce RTX 3060</driver-value>
      <monitor id="dell" mode="2560x1440@60" x="1920" y="0"><modes>2560x1440@60</modes></monitor>
    </adapter>
  </displays>
</machine>)";

class SetupApiTest : public test::MachineTest {
protected:
    SetupApiTest() : MachineTest(1.0, kTwoAdapters) {}

    std::wstring description(HDEVINFO devices, SP_DEVINFO_DATA& device)
    {
        wchar_t text[128] = {};
        DWORD type = 0;
        EXPECT_TRUE(SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_DEVICEDESC, &type,
                                                      reinterpret_cast<PBYTE>(text), sizeof text, nullptr));
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        return text;
    }

    std::wstring driverValue(HKEY key, const wchar_t* subKey, const wchar_t* name)
    {
        wchar_t text[128] = {};
        DWORD size = sizeof text;
        // With RRF_RT_REG_SZ the read fails for a value of another type as well as for a missing
        // one; both give the marker.
        if (RegGetValueW(key, subKey, name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
            return L"<missing>";
        return text;
    }
};

TEST_F(SetupApiTest, ListsTheAdaptersWithTheirDescriptions)
{
    HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_DISPLAY, nullptr, nullptr, DIGCF_PRESENT);
    ASSERT_NE(devices, INVALID_HANDLE_VALUE);
    std::vector<std::wstring> descriptions;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(devices, i, &device); ++i) {
        EXPECT_EQ(device.ClassGuid, GUID_DEVCLASS_DISPLAY);
        descriptions.push_back(description(devices, device));
    }
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
    EXPECT_EQ(descriptions, (std::vector<std::wstring>{L"Intel(R) UHD Graphics 770", L"NVIDIA GeForce RTX 3060"}));

    // The narrow form in the machine's code page; a short buffer learns the size it needs.
    ASSERT_TRUE(SetupDiEnumDeviceInfo(devices, 1, &device));
    // Eight bytes cannot hold the 23-character description and its terminator. The call fails with
    // ERROR_INSUFFICIENT_BUFFER and reports the 24 bytes it needs through required.
    char narrow[8];
    DWORD required = 0;
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyA(devices, &device, SPDRP_DEVICEDESC, nullptr,
                                                   reinterpret_cast<PBYTE>(narrow), sizeof narrow, &required));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(required, 24u);

    // Hardware ids: a list, most specific first.
    wchar_t ids[512] = {};
    DWORD type = 0;
    ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_HARDWAREID, &type,
                                                  reinterpret_cast<PBYTE>(ids), sizeof ids, nullptr));
    EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
    // The first string of the REG_MULTI_SZ carries the revision. The next one starts right after
    // its terminator and leaves the revision out.
    EXPECT_STREQ(ids, L"PCI\\VEN_10DE&DEV_2504&SUBSYS_39763842&REV_A1");
    EXPECT_STREQ(ids + wcslen(ids) + 1, L"PCI\\VEN_10DE&DEV_2504&SUBSYS_39763842");

    // The adapter was given no friendly name, so reading that property fails with
    // ERROR_INVALID_DATA.
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_FRIENDLYNAME, nullptr,
                                                   reinterpret_cast<PBYTE>(ids), sizeof ids, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));

    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(devices));
    // Once destroyed, the list handle is invalid, so enumerating through it fails with
    // ERROR_INVALID_HANDLE.
    EXPECT_FALSE(SetupDiEnumDeviceInfo(devices, 0, &device));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(SetupApiTest, DriverKeyHoldsTheAdaptersDriverValues)
{
    HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_DISPLAY, nullptr, nullptr, DIGCF_PRESENT);
    ASSERT_NE(devices, INVALID_HANDLE_VALUE);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    ASSERT_TRUE(SetupDiEnumDeviceInfo(devices, 0, &device));
    // Index 0 is the Intel adapter, the first in the description. DIREG_DRV opens its driver key,
    // where a driver-value name holding a backslash becomes a subkey; that is why
    // InstalledDisplayDrivers is read from Settings.
    HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_READ);
    ASSERT_NE(key, INVALID_HANDLE_VALUE);
    EXPECT_EQ(driverValue(key, nullptr, L"DriverDesc"), L"Intel(R) UHD Graphics 770");
    EXPECT_EQ(driverValue(key, nullptr, L"DriverDate"), L"3-21-2024");
    EXPECT_EQ(driverValue(key, L"Settings", L"InstalledDisplayDrivers"), L"igdumdim64");
    // ReleaseVersion was never described for this adapter, so the helper's marker comes back.
    EXPECT_EQ(driverValue(key, nullptr, L"ReleaseVersion"), L"<missing>");
    RegCloseKey(key);

    // The same adapter has no device key to open with DIREG_DEV, so the call returns
    // INVALID_HANDLE_VALUE.
    EXPECT_EQ(SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ), INVALID_HANDLE_VALUE);
    // This record, with DevInst set by hand, is not one the list handed out, and it cannot open a
    // driver key either.
    SP_DEVINFO_DATA foreign{};
    foreign.cbSize = sizeof foreign;
    foreign.DevInst = 7;
    EXPECT_EQ(SetupDiOpenDevRegKey(devices, &foreign, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_READ), INVALID_HANDLE_VALUE);
    SetupDiDestroyDeviceInfoList(devices);
}

} // namespace
