// The support and upgrade addresses built on a described machine, their caps, and which
// addresses are handed to the browser.
#include "support/MachineTest.h"

#include <AdapterDriverQuery.h>
#include <DisplayQuery.h>
#include <OsIdentity.h>
#include <SourceDataFile.h>
#include <SupportLinks.h>
#include <WebLink.h>

#include <sim/ShellLaunches.h>
#include <sim/Text.h>

#include <windows.h>

#include <list>
#include <string>
#include <utility>

namespace {

// A 64-bit Windows 11 desk with two graphics adapters, one monitor each, and the installation's
// settings in the machine hive.
constexpr const char* kSupportDesk = R"(<machine name="support-desk">
  <system architecture="x64" elevated="true">
    <windows major="10" minor="0" build="22631"/>
    <language user="0x0407" system="0x0409"/>
  </system>
  <displays>
    <adapter name="NVIDIA GeForce RTX 3060" vendor-id="10de" device-id="2504" sources="1">
      <driver-value name="Ver">31.0.15.3623</driver-value>
      <driver-value name="ReleaseVersion">536.23</driver-value>
      <driver-value name="DriverDesc">NVIDIA GeForce RTX 3060</driver-value>
      <driver-value name="DriverDate">5-30-2023</driver-value>
      <driver-value name="Settings\InstalledDisplayDrivers">nvldumd.dll</driver-value>
      <monitor id="left" output="displayport" mode="2560x1440@144" x="0" y="0">
        <modes>2560x1440@144,60 1920x1080@60</modes>
      </monitor>
    </adapter>
    <adapter name="Intel(R) UHD Graphics 770" vendor-id="8086" device-id="4680" sources="1">
      <driver-value name="DriverDesc">Intel(R) UHD Graphics 770</driver-value>
      <monitor id="right" output="hdmi" mode="1920x1080@60" x="2560" y="0">
        <modes>1920x1080@60</modes>
      </monitor>
    </adapter>
  </displays>
  <registry>
    <key path="HKLM\SOFTWARE\Vellmark\TAVO Monovue">
      <value name="SupportUrl">https://support.tavo.example/monovue?</value>
      <value name="UpgradeUrl">https://upgrade.tavo.example/monovue?</value>
      <value name="BUILD_INFO">2.1.0.7 (release)</value>
      <value name="Version">2.1</value>
      <value name="ProductLanguageID">1036</value>
      <value name="SourceDataFolder">C:\ProgramData\Vellmark</value>
      <key path="GammaSpline">
        <value name="PNPID">KWZ1234</value>
      </key>
    </key>
    <key path="HKLM\SOFTWARE\Microsoft\Internet Explorer">
      <value name="svcVersion">11.0.22621.0</value>
    </key>
  </registry>
  <disk>
    <file path="C:\ProgramData\Vellmark\tw.dat">KWZ-PANEL-0042</file>
  </disk>
</machine>)";

VMK::DisplayInfo record(const wchar_t* adapterName, const wchar_t* manufacturer, const wchar_t* modelId, int width,
                        int height, int rate)
{
    VMK::DisplayInfo info;
    info.adapterName = adapterName;
    info.manufacturer = manufacturer;
    info.modelId = modelId;
    info.nativeWidth = width;
    info.nativeHeight = height;
    info.nativeRefreshRate = rate;
    info.isActive = true;
    return info;
}

// The active displays as the displays plug-in describes them; the second monitor's EDID
// manufacturer text carries characters that would break the query.
std::list<VMK::DisplayInfo> deskDisplays()
{
    return {record(L"\\\\.\\DISPLAY1", L"TAVO", L"KWZ1234", 2560, 1440, 144),
            record(L"\\\\.\\DISPLAY2", L"Q&A #7", L"QNA0007", 1920, 1080, 9)};
}

class SupportLinksTest : public test::MachineTest {
protected:
    // The process keeps the OS identity and the panel id it read once; each test's machine has its own.
    explicit SupportLinksTest(std::string description = kSupportDesk) : MachineTest(1.0, std::move(description))
    {
        forgetTheProcesssFacts();
    }
    ~SupportLinksTest() override { forgetTheProcesssFacts(); }
    static void forgetTheProcesssFacts()
    {
        VMK::OsIdentity::process().forget();
        VMK::SourceDataFile::instance().forget();
    }

    std::vector<sim::ShellLaunch> launches() { return machine().component<sim::ShellLaunches>().launches(); }

    void setMachineText(const wchar_t* name, const wchar_t* value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Vellmark\\TAVO Monovue", 0, KEY_SET_VALUE, &key),
                  ERROR_SUCCESS);
        const std::wstring text(value);
        EXPECT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR))),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

TEST_F(SupportLinksTest, TheSupportAddressDescribesTheWholeDesk)
{
    EXPECT_EQ(VMK::BuildSupportUrl(deskDisplays()),
              L"https://support.tavo.example/monovue?"
              L"BUILD=2.1.0.7%20%28release%29&SDKBUILD=NONE&MFGID=KVR&MFG=KVR&ULANG=DEU&ILANG=FRA"
              L"&VER=2.1&OS=WIN11_64&REGPNP=KWZ1234&DATPNP=KWZ-PANEL-0042"
              L"&NDevDesc=NVIDIA%20GeForce%20RTX%203060&NVer=31.0.15.3623&NRelVer=536.23"
              L"&NDrvDesc=NVIDIA%20GeForce%20RTX%203060&NDrvDate=5-30-2023&IDD=nvldumd.dll"
              L"&NDevDesc1=Intel%28R%29%20UHD%20Graphics%20770&NDrvDesc1=Intel%28R%29%20UHD%20Graphics%20770"
              L"&MFG0=TAVO&PNP0=KWZ1234&TIMING0=2560x1440%20144Hz&RES0=2560x1440x32"
              L"&MFG1=Q%26A%20%237&PNP1=QNA0007&TIMING1=1920x1080%20%209Hz&RES1=1920x1080x32"
              L"&COUNT=2&IE=11.0.22621.0");
}

TEST_F(SupportLinksTest, TheUpgradeAddressNamesOnlyTheInstallationAndTheSystem)
{
    EXPECT_EQ(VMK::BuildUpgradeUrl(), L"https://upgrade.tavo.example/monovue?"
                                      L"BUILD=2.1.0.7%20%28release%29&SDKBUILD=NONE&MFGID=KVR&MFG=KVR"
                                      L"&ULANG=DEU&ILANG=FRA&OS=WIN11_64");
}

TEST_F(SupportLinksTest, OpeningHandsTheAddressToTheBrowser)
{
    VMK::OpenUpgradeUrl();
    const std::vector<sim::ShellLaunch> opened = launches();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].verb, L"open");
    EXPECT_EQ(opened[0].file, VMK::BuildUpgradeUrl());
    EXPECT_EQ(opened[0].parameters, L"");
    EXPECT_EQ(opened[0].directory, L".");
    EXPECT_EQ(opened[0].show, SW_SHOWNORMAL);
}

TEST_F(SupportLinksTest, AnAddressThatIsNotHttpIsNotOpened)
{
    SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\monovue.log");
    for (const wchar_t* base : {L"C:\\Windows\\System32\\calc.exe?", L"file:///C:/Windows/System32/calc.exe?",
                                L"\\\\server\\share\\setup.exe?", L""}) {
        setMachineText(L"SupportUrl", base);
        setMachineText(L"UpgradeUrl", base);
        VMK::OpenSupportUrl(deskDisplays());
        VMK::OpenUpgradeUrl();
        EXPECT_FALSE(VMK::OpenWebLink(base));
    }
    EXPECT_TRUE(launches().empty());
    // Each refusal is logged.
    const std::vector<std::wstring> logged = machine().debugOutput().lines();
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged[0].rfind(L"[OpenWebLink] not an http or https address, not opened: "
                              L"C:\\Windows\\System32\\calc.exe?BUILD=2.1.0.7%20%28release%29&SDKBUILD=NONE",
                              0),
              0u);
    EXPECT_EQ(logged.size(), 12u); // four bases, each refused by three calls
}

// A machine without graphics adapters and with nothing of the installation but the address.
constexpr const char* kBareMachine = R"(<machine name="bare">
  <system architecture="x86"><windows major="6" minor="1" build="7601" service-pack="1"/></system>
  <registry><key path="HKLM\SOFTWARE\Vellmark\TAVO Monovue">
    <value name="SupportUrl">http://support.tavo.example/?</value>
  </key></registry>
</machine>)";

class SupportLinksBareTest : public SupportLinksTest {
protected:
    SupportLinksBareTest() : SupportLinksTest(kBareMachine) {}
};

TEST_F(SupportLinksBareTest, MissingValuesLeaveTheirFieldsEmpty)
{
    EXPECT_EQ(VMK::BuildSupportUrl({}), L"http://support.tavo.example/?"
                                        L"BUILD=&SDKBUILD=NONE&MFGID=KVR&MFG=KVR&ULANG=ENU&ILANG=ENU"
                                        L"&VER=&OS=WIN7&REGPNP=&DATPNP=&COUNT=0");
    VMK::OpenSupportUrl({});
    ASSERT_EQ(launches().size(), 1u); // opened all the same
}

// Three adapters: two whose descriptions are 200 characters that escape to three each, and a
// short one after them.
std::string longNamesMachine()
{
    std::string ampersands, hashes;
    for (int index = 0; index < 200; ++index) {
        ampersands += "&amp;";
        hashes += "#";
    }
    return R"(<machine name="long-names"><displays>
      <adapter name=")" + ampersands + R"(" sources="1"><monitor id="a"/></adapter>
      <adapter name=")" + hashes + R"(" sources="1"><monitor id="b"/></adapter>
      <adapter name="third adapter" sources="1"><monitor id="c"/></adapter>
    </displays></machine>)";
}

class SupportLinksCapsTest : public SupportLinksTest {
protected:
    SupportLinksCapsTest() : SupportLinksTest(longNamesMachine()) {}
};

TEST_F(SupportLinksCapsTest, DriverAndDisplayPartsStayWithin1023CharactersOfWholeFields)
{
    // Each long description escapes to 600 characters: the first adapter's field fits, the
    // second's would cross 1023, and the third's is left out with it although it is short.
    const std::wstring drivers = VMK::BuildAdapterDriverQuery();
    EXPECT_LE(drivers.size(), VMK::kDriverQueryMaxLength);
    std::wstring first = L"&NDevDesc=";
    for (int index = 0; index < 200; ++index)
        first += L"%26";
    EXPECT_EQ(drivers, first);

    std::list<VMK::DisplayInfo> many;
    for (int index = 0; index < 40; ++index)
        many.push_back(record(L"\\\\.\\DISPLAY1", L"Q&A #7 with a long name", L"QNA0007", 1920, 1080, 60));
    const std::wstring displays = VMK::BuildDisplayQuery(many);
    EXPECT_LE(displays.size(), VMK::kDisplayQueryMaxLength);
    EXPECT_GT(displays.size(), VMK::kDisplayQueryMaxLength - 80); // filled, not given up early
    EXPECT_EQ(displays.find(L"&COUNT="), std::wstring::npos);   // the fields after the cap are left out

    // Whole fields only: every "&" starts a key, every "%" starts a whole escape.
    for (const std::wstring& part : {drivers, displays}) {
        for (size_t at = part.find(L'%'); at != std::wstring::npos; at = part.find(L'%', at + 1))
            ASSERT_LE(at + 2, part.size() - 1) << "an escape was cut";
        for (size_t at = part.find(L'&'); at != std::wstring::npos; at = part.find(L'&', at + 1))
            EXPECT_NE(part.find(L'=', at), std::wstring::npos);
    }
    const std::wstring url = VMK::BuildSupportUrl(many);
    EXPECT_NE(url.find(drivers + displays), std::wstring::npos);
}

} // namespace
