// Enumeration over simulated machines: ids, what the EDIDs in the registry say, clone groups,
// idle and unplugged monitors, stale registry instances and monitors without an EDID.
#include "DeskMachine.h"

#include <DisplayEnumerator.h>
#include <RegistryEdidLookup.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <list>

namespace {

using VMK::DisplayEnumerator;
using VMK::DisplayInfo;
using VMK::DisplaySnapshot;
using VMK::RegistryEdidLookup;

class DisplayEnumeratorTest : public test::DeskMachineTest {};

std::vector<unsigned> idsOf(const DisplaySnapshot& snapshot)
{
    std::vector<unsigned> ids;
    for (const auto& [id, record] : snapshot.records)
        ids.push_back(id);
    return ids;
}

TEST_F(DisplayEnumeratorTest, ListsEveryAttachedMonitorWithItsEdid)
{
    const DisplaySnapshot snapshot = DisplayEnumerator::enumerate();
    // The unplugged monitor is not listed; the idle one is.
    ASSERT_EQ(idsOf(snapshot), (std::vector<unsigned>{test::kPanel, test::kDell, test::kPlain, test::kAoc, test::kBenq}));

    struct Expected {
        unsigned id;
        const wchar_t* adapterName;
        const wchar_t* manufacturer;
        const wchar_t* modelId;
        const wchar_t* name;
        const wchar_t* serial;
        int videoInput;
        int width, height, rate;
        bool active, primary;
        const char* edidFile;
    };
    const Expected expected[] = {
        {test::kPanel, L"\\\\.\\DISPLAY1", L"BOE", L"BOE07E7", L"BOE LCD      ", L"00000001", 5, 1920, 1080, 60, true,
         true, "026_BOE_BOE07E7"},
        {test::kBenq, L"\\\\.\\DISPLAY1", L"BNQ", L"BNQ7F05", L"BenQ XL2420T", L"FCD00807SL0", 0, 1920, 1080, 60, true,
         true, "025_BenQ_BNQ7F05"},
        {test::kDell, L"\\\\.\\DISPLAY4", L"Dell", L"DEL40EE", L"DELL S2817Q", L"J42MC774133I", 5, 3840, 2160, 60, true,
         false, "021_Dell_DEL40EE"},
        {test::kAoc, L"\\\\.\\DISPLAY6", L"AOC", L"AOC2270", L"2270W", L"ANWG71A000322", -1, 1920, 1080, 60, false,
         false, "055_AOC_AOC2270"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.edidFile);
        const DisplayInfo& record = snapshot.records.at(e.id);
        EXPECT_EQ(static_cast<unsigned>(record.displayId), e.id);
        EXPECT_EQ(record.adapterName, e.adapterName);
        EXPECT_EQ(record.manufacturer, e.manufacturer);
        EXPECT_EQ(record.modelId, e.modelId);
        EXPECT_EQ(record.pnpId, e.modelId);
        EXPECT_EQ(record.monitorName, e.name);
        EXPECT_EQ(record.serialNumber, e.serial);
        EXPECT_EQ(record.videoInput, e.videoInput);
        EXPECT_EQ(record.nativeWidth, e.width);
        EXPECT_EQ(record.nativeHeight, e.height);
        EXPECT_EQ(record.nativeRefreshRate, e.rate);
        EXPECT_EQ(record.isActive, e.active);
        EXPECT_EQ(record.isPrimary, e.primary);
        EXPECT_EQ(record.stateFlags & DISPLAY_DEVICE_ACTIVE, e.active ? DISPLAY_DEVICE_ACTIVE : 0);
        EXPECT_TRUE(record.stateFlags & DISPLAY_DEVICE_ATTACHED);
        EXPECT_EQ(record.monitorId.rfind(L"MONITOR\\", 0), 0u) << std::string(record.monitorId.begin(), record.monitorId.end());
        EXPECT_EQ(record.outputTechnology, -1);
        const std::vector<unsigned char> bytes = test::edidBytes(e.edidFile);
        ASSERT_EQ(snapshot.edids.count(e.id), 1u);
        EXPECT_TRUE(std::equal(snapshot.edids.at(e.id).begin(), snapshot.edids.at(e.id).end(), bytes.begin()));
    }
    EXPECT_EQ(snapshot.records.at(test::kDell).adapterString, L"NVIDIA GeForce RTX 3060");
    EXPECT_EQ(snapshot.records.at(test::kDell).adapterId.rfind(L"PCI\\VEN_10DE&DEV_2504", 0), 0u);
}

TEST_F(DisplayEnumeratorTest, AMonitorWithoutAnEdidInTheRegistryGetsTheDefaults)
{
    const DisplaySnapshot snapshot = DisplayEnumerator::enumerate();
    const DisplayInfo& plain = snapshot.records.at(test::kPlain);
    EXPECT_EQ(plain.monitorName, L"Geniric Display");
    EXPECT_EQ(plain.manufacturer, L"Unknown");
    EXPECT_EQ(plain.modelId, L"");
    EXPECT_EQ(plain.serialNumber, L"10005");
    EXPECT_EQ(plain.videoInput, 0);
    EXPECT_EQ(plain.nativeWidth, 1024);
    EXPECT_EQ(plain.nativeHeight, 768);
    EXPECT_EQ(plain.nativeRefreshRate, 60);
    EXPECT_TRUE(plain.isActive);
    EXPECT_EQ(snapshot.edids.count(test::kPlain), 0u);
}

TEST_F(DisplayEnumeratorTest, MonitorsOnOneSourceFormACloneGroup)
{
    const DisplaySnapshot snapshot = DisplayEnumerator::enumerate();
    const std::list<std::int32_t> group{static_cast<std::int32_t>(test::kPanel), static_cast<std::int32_t>(test::kBenq)};
    for (unsigned id : {test::kPanel, test::kBenq}) {
        EXPECT_TRUE(snapshot.records.at(id).sharesAdapter);
        EXPECT_EQ(snapshot.records.at(id).adapterDisplays, group);
    }
    for (unsigned id : {test::kDell, test::kPlain, test::kAoc}) {
        EXPECT_FALSE(snapshot.records.at(id).sharesAdapter);
        EXPECT_TRUE(snapshot.records.at(id).adapterDisplays.empty());
    }

    // Win+P "extend": each monitor on a source of its own, no group any more.
    ASSERT_EQ(displays().showExtended(), sim::LayoutError::None);
    const DisplaySnapshot extended = DisplayEnumerator::enumerate();
    for (const auto& [id, record] : extended.records) {
        EXPECT_FALSE(record.sharesAdapter) << std::hex << id;
        EXPECT_TRUE(record.adapterDisplays.empty()) << std::hex << id;
    }
}

TEST_F(DisplayEnumeratorTest, AStaleInstanceOfTheSameModelIsSkipped)
{
    // The stale instance sorts after the Dell's own and carries another Dell's EDID; only its
    // "Driver" tells that it is not this monitor's.
    const auto instances = displays().registryInstances();
    ASSERT_TRUE(std::any_of(instances.begin(), instances.end(), [](const sim::MonitorInstance& instance) {
        return instance.model == L"DEL40EE" && instance.instance == L"9&5a1e&0&UID9999";
    }));
    const DisplaySnapshot snapshot = DisplayEnumerator::enumerate();
    EXPECT_EQ(snapshot.records.at(test::kDell).serialNumber, L"J42MC774133I");
    EXPECT_EQ(snapshot.records.at(test::kDell).modelId, L"DEL40EE");
}

// Replaces the EDID the registry keeps for the Dell by `size` bytes of `edid`.
void storeDellEdid(sim::Displays& displays, const std::vector<unsigned char>& edid, DWORD size)
{
    const auto instances = displays.registryInstances();
    const auto dell = std::find_if(instances.begin(), instances.end(), [](const sim::MonitorInstance& instance) {
        return instance.model == L"DEL40EE" && instance.instance != L"9&5a1e&0&UID9999";
    });
    ASSERT_NE(dell, instances.end());
    const std::wstring parameters =
        L"SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\DEL40EE\\" + dell->instance + L"\\Device Parameters";
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, parameters.c_str(), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, L"EDID", 0, REG_BINARY, edid.data(), size), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(DisplayEnumeratorTest, AShortEdidValueIsNoEdid)
{
    // A value cut short (Windows stores what the monitor sent) must not be decoded as zeros.
    storeDellEdid(displays(), test::edidBytes("021_Dell_DEL40EE"), 127);
    const DisplaySnapshot snapshot = DisplayEnumerator::enumerate();
    EXPECT_EQ(snapshot.records.at(test::kDell).monitorName, L"Geniric Display");
    EXPECT_EQ(snapshot.records.at(test::kDell).serialNumber, L"10004");
    EXPECT_EQ(snapshot.edids.count(test::kDell), 0u);
}

TEST_F(DisplayEnumeratorTest, AnEdidWithoutANameOrWithABadChecksumIsStillTheMonitors)
{
    // The log is named before anything logs: it is read once, at its first line.
    SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\monovue.log");
    std::vector<unsigned char> edid = test::edidBytes("021_Dell_DEL40EE");
    edid.resize(128);
    // Its name descriptor (tag 0xFC) made a blank one (0x10), and its checksum left as it was.
    for (size_t at : {54u, 72u, 90u, 108u})
        if (edid[at] == 0 && edid[at + 1] == 0 && edid[at + 3] == 0xFC)
            edid[at + 3] = 0x10;
    storeDellEdid(displays(), edid, 128);

    const DisplaySnapshot snapshot = DisplayEnumerator::enumerate();
    const DisplayInfo& dell = snapshot.records.at(test::kDell);
    // Named as a monitor the program cannot name; everything else is the EDID's.
    EXPECT_EQ(dell.monitorName, L"Geniric Display");
    EXPECT_EQ(dell.modelId, L"DEL40EE");
    EXPECT_EQ(dell.serialNumber, L"J42MC774133I");
    EXPECT_EQ(snapshot.edids.count(test::kDell), 1u);
    const std::vector<std::wstring> log = machine().debugOutput().lines();
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         L"The EDID of display 0x" + std::wstring(L"10004") + L" fails its checksum; it is used as it is.\n"),
              1);
    SetEnvironmentVariableW(L"PRINTD", nullptr);
}

// A GPU with two sources and one monitor, then two remote-session adapters, only the first of
// them in a connected session.
class RemoteSessionTest : public test::MachineTest {
protected:
    RemoteSessionTest()
        : MachineTest(1.0, R"(<machine name="remote"><displays>
            <adapter name="NVIDIA GeForce RTX 3060" sources="2">
              <monitor id="dell" output="displayport"><edid>)" + test::edidHex("021_Dell_DEL40EE") + R"(</edid></monitor>
            </adapter>
            <adapter name="Microsoft Remote Display Adapter" remote="true" in-session="true" sources="1"/>
            <adapter name="Microsoft Remote Display Adapter" remote="true" sources="1"/>
          </displays></machine>)")
    {
    }
};

TEST_F(RemoteSessionTest, ARemoteSessionsAdapterStandsForOneDisplayNumberedOneOnThatAdapter)
{
    const DisplaySnapshot snapshot = DisplayEnumerator::enumerate();
    // The remote adapter is the third adapter Windows enumerates: its display is 0x10000 | 3.
    ASSERT_EQ(idsOf(snapshot), (std::vector<unsigned>{0x10001, 0x10003}));
    const DisplayInfo& remote = snapshot.records.at(0x10003);
    EXPECT_EQ(remote.displayId, 0x10003);
    EXPECT_EQ(remote.adapterName, L"\\\\.\\DISPLAY3");
    EXPECT_TRUE(remote.isActive);
}

TEST(RegistryEdidLookup, TakesTheModelAndDriverKeyFromTheDeviceId)
{
    struct Case {
        const wchar_t* deviceId;
        const wchar_t* model;
        const wchar_t* driverKey;
    };
    const Case cases[] = {
        {L"MONITOR\\DEL40EE\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001", L"DEL40EE",
         L"{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001"},
        {L"MONITOR\\ABC&1\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0002", L"ABC",
         L"{4d36e96e-e325-11ce-bfc1-08002be10318}\\0002"},
        // An '&' only after the model: the model is still just the model.
        {L"MONITOR\\DEL40EE\\{4d36e96e}\\0001&x", L"DEL40EE", L"{4d36e96e}\\0001&x"},
        {L"PCI\\VEN_10DE&DEV_2504&SUBSYS_39763842&REV_A1", L"VEN_10DE", L""},
        {L"DEL40EE", L"DEL40EE", L""},
        {L"", L"", L""},
    };
    for (const Case& c : cases) {
        const RegistryEdidLookup::DeviceKeys keys = RegistryEdidLookup::parseDeviceId(c.deviceId);
        EXPECT_EQ(keys.model, c.model);
        EXPECT_EQ(keys.driverKey, c.driverKey);
    }
}

} // namespace
