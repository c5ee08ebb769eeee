// The adapters of the display-device enumeration and the primary adapter's driver version.
#include "support/MachineTest.h"
#include "support/RegistryWriter.h"

#include <DisplayAdapters.h>
#include <RuntimeSettings.h>
#include <SdkApplication.h>

#include <string>

namespace {

// Tests add a class GUID and a four-digit subkey to this path to reach a device's driver key.
constexpr const wchar_t* kClasses = L"SYSTEM\\CurrentControlSet\\Control\\Class\\";

class DisplayAdaptersTest : public test::MachineTest {
protected:
    // The per-user key read in the tests ends in this application name.
    DisplayAdaptersTest() { SdkApplication::SetName("SDK"); }
};

TEST_F(DisplayAdaptersTest, ThePrimaryAdapterAndTheAttachedOnes)
{
    DISPLAY_DEVICEA primary{};
    ASSERT_TRUE(GetPrimaryAdapter(primary));
    EXPECT_STREQ(primary.DeviceName, "\\\\.\\DISPLAY1");
    EXPECT_STREQ(primary.DeviceID, "PCI\\VEN_10DE&DEV_2504&SUBSYS_39763842&REV_A1");

    // The default machine's card drives four sources, two of them on the desktop.
    std::vector<sAttachedAdapter> attached;
    // Only the two sources on the desktop are listed, at indices 0 and 1, out of the card's four.
    ASSERT_TRUE(ListAttachedAdapters(attached));
    ASSERT_EQ(attached.size(), 2u);
    EXPECT_EQ(attached[0].index, 0);
    EXPECT_EQ(attached[1].index, 1);
    EXPECT_STREQ(attached[1].device.DeviceName, "\\\\.\\DISPLAY2");
}

TEST_F(DisplayAdaptersTest, TheDriverVersionComesFromTheMatchingDriverKeyAndIsKept)
{
    // A driver key that matches nothing ("") sorts before the display class; so does one of
    // another device.
    test::writeRegistryText(HKEY_LOCAL_MACHINE, std::wstring(kClasses) + L"{36fc9e60-c465-11cf-8056-444553540000}\\0000",
                            L"MatchingDeviceId", L"");
    test::writeRegistryText(HKEY_LOCAL_MACHINE, std::wstring(kClasses) + L"{36fc9e60-c465-11cf-8056-444553540000}\\0000",
                            L"DriverVersion", L"9.9.9.9");
    test::writeRegistryText(HKEY_LOCAL_MACHINE, std::wstring(kClasses) + L"{36fc9e60-c465-11cf-8056-444553540000}\\0001",
                            L"MatchingDeviceId", L"usb\\root_hub30");
    test::writeRegistryText(HKEY_LOCAL_MACHINE, std::wstring(kClasses) + L"{36fc9e60-c465-11cf-8056-444553540000}\\0001",
                            L"DriverVersion", L"8.8.8.8");

    std::string version;
    // The version is found with the machine's default registry, and a successful lookup stores it
    // both as a runtime setting and in the per-user key.
    ASSERT_TRUE(GetAdapterDriverVersion(version));
    EXPECT_EQ(version, "31.0.15.3623");
    char kept[32] = {};
    EXPECT_TRUE(GetRuntimeString(kSettingDisplayDriverVersion, kept, sizeof kept));
    EXPECT_STREQ(kept, "31.0.15.3623");
    EXPECT_EQ(test::readRegistryText(HKEY_CURRENT_USER, L"Software\\Vellmark\\SDK\\SDK", L"WrapperDisplayDriverVersion"),
              L"31.0.15.3623");

    // A version already known is kept as it is.
    std::string given = "1.0";
    // A non-empty string is left unchanged and the call still succeeds.
    EXPECT_TRUE(GetAdapterDriverVersion(given));
    EXPECT_EQ(given, "1.0");
}

TEST_F(DisplayAdaptersTest, NoMatchingDriverKeyGivesNoVersion)
{
    // This overwrites the MatchingDeviceId of this class's subkey 0000 with an id unlike the
    // primary adapter's device id, so no key matches.
    test::writeRegistryText(HKEY_LOCAL_MACHINE,
                            std::wstring(kClasses) + L"{4d36e968-e325-11ce-bfc1-08002be10318}\\0000",
                            L"MatchingDeviceId", L"pci\\ven_1002&dev_73bf");
    std::string version;
    // The lookup fails without setting anything: the string stays empty and the per-user value is
    // never written.
    EXPECT_FALSE(GetAdapterDriverVersion(version));
    EXPECT_EQ(version, "");
    EXPECT_EQ(test::readRegistryText(HKEY_CURRENT_USER, L"Software\\Vellmark\\SDK\\SDK", L"WrapperDisplayDriverVersion"),
              L"<missing>");
}

} // namespace
