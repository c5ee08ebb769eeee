// The display sources and monitors as EnumDisplayDevices lists them.
#include "LabMachine.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

// One expected monitor row under a source: name, state flags and DeviceID.
struct MonitorRow {
    std::wstring name;
    DWORD flags;
    std::wstring deviceId;
};

// One expected source with the monitors that enumerating that source should list.
struct AdapterRow {
    std::wstring name;
    std::wstring description;
    DWORD flags;
    std::vector<MonitorRow> monitors;
};

class EnumDisplayDevicesTest : public test::LabMachineTest {};

TEST_F(EnumDisplayDevicesTest, ListsSourcesThenTheirMonitorsAsWindowsDoes)
{
    const DWORD attached = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
    const DWORD on = DISPLAY_DEVICE_ACTIVE | DISPLAY_DEVICE_ATTACHED;
    // The monitor class id wrapped in backslashes, so a DeviceID reads
    // "MONITOR\<model>\{class}\<index>".
    const std::wstring monitorClass = L"\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\";
    // Seven sources in all, three Intel and four NVIDIA, matching the adapters' source counts in
    // the machine description.
    const std::vector<AdapterRow> expected = {
        {L"\\\\.\\DISPLAY1", L"Intel(R) UHD Graphics 620", attached | DISPLAY_DEVICE_PRIMARY_DEVICE,
         {{L"\\\\.\\DISPLAY1\\Monitor0", on, L"MONITOR\\BOE07E7" + monitorClass + L"0000"},
          {L"\\\\.\\DISPLAY1\\Monitor1", on, L"MONITOR\\BNQ7F05" + monitorClass + L"0001"}}},
        {L"\\\\.\\DISPLAY2", L"Intel(R) UHD Graphics 620", 0, {}},
        {L"\\\\.\\DISPLAY3", L"Intel(R) UHD Graphics 620", 0, {}},
        {L"\\\\.\\DISPLAY4", L"NVIDIA GeForce RTX 3060", attached,
         {{L"\\\\.\\DISPLAY4\\Monitor0", on, L"MONITOR\\DEL40EE" + monitorClass + L"0002"}}},
        // The idle monitor is listed, attached but not active, under a free source.
        {L"\\\\.\\DISPLAY5", L"NVIDIA GeForce RTX 3060", 0,
         {{L"\\\\.\\DISPLAY5\\Monitor0", DISPLAY_DEVICE_ATTACHED, L"MONITOR\\AOC2270" + monitorClass + L"0003"}}},
        {L"\\\\.\\DISPLAY6", L"NVIDIA GeForce RTX 3060", 0, {}},
        {L"\\\\.\\DISPLAY7", L"NVIDIA GeForce RTX 3060", 0, {}},
    };

    DISPLAY_DEVICEW adapter{};
    adapter.cb = sizeof(adapter);
    DWORD i = 0;
    for (; EnumDisplayDevicesW(nullptr, i, &adapter, 0); ++i) {
        // A source beyond the expected list aborts the test instead of indexing past the vector.
        ASSERT_LT(i, expected.size());
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(adapter.DeviceName, expected[i].name);
        EXPECT_EQ(adapter.DeviceString, expected[i].description);
        EXPECT_EQ(adapter.StateFlags, expected[i].flags);
        DISPLAY_DEVICEW monitor{};
        monitor.cb = sizeof(monitor);
        DWORD j = 0;
        // A source's monitors are enumerated by passing that source's name as the device.
        for (; EnumDisplayDevicesW(adapter.DeviceName, j, &monitor, 0); ++j) {
            ASSERT_LT(j, expected[i].monitors.size());
            EXPECT_EQ(monitor.DeviceName, expected[i].monitors[j].name);
            EXPECT_EQ(monitor.StateFlags, expected[i].monitors[j].flags);
            EXPECT_EQ(monitor.DeviceID, expected[i].monitors[j].deviceId);
            // Cutting "MONITOR\" and the seven-character model from the DeviceID leaves
            // "\{class}\<index>". For example, "MONITOR\DEL40EE\{4d36e96e-...}\0002" becomes
            // "\{4d36e96e-...}\0002".
            EXPECT_EQ(monitor.DeviceKey, L"\\Registry\\Machine\\System\\CurrentControlSet\\Control\\Class" +
                                             expected[i].monitors[j].deviceId.substr(std::wstring(L"MONITOR\\").size() + 7));
        }
        // The count must match exactly, so a missing monitor fails just like an extra one.
        EXPECT_EQ(j, expected[i].monitors.size());
    }
    EXPECT_EQ(i, expected.size());
}

TEST_F(EnumDisplayDevicesTest, AdapterRecordsCarryThePciIdAndVideoKey)
{
    DISPLAY_DEVICEW adapter{};
    adapter.cb = sizeof(adapter);
    // Index 3 is \\.\DISPLAY4, the first NVIDIA source.
    ASSERT_TRUE(EnumDisplayDevicesW(nullptr, 3, &adapter, 0));
    EXPECT_EQ(std::wstring(adapter.DeviceID), L"PCI\\VEN_10DE&DEV_2504&SUBSYS_00000000&REV_00");
    EXPECT_EQ(std::wstring(adapter.DeviceKey).rfind(L"\\Registry\\Machine\\System\\CurrentControlSet\\Control\\Video\\{", 0), 0u);
    // The last five characters must be "\0000".
    EXPECT_EQ(std::wstring(adapter.DeviceKey).substr(std::wcslen(adapter.DeviceKey) - 5), L"\\0000");
}

TEST_F(EnumDisplayDevicesTest, InterfaceNameFlagGivesTheMonitorsDeviceInterfacePath)
{
    DISPLAY_DEVICEW monitor{};
    monitor.cb = sizeof(monitor);
    // With this flag, DeviceID holds the interface path: the instance id with its backslashes
    // turned into '#', after "\\?\" and followed by an interface class id.
    ASSERT_TRUE(EnumDisplayDevicesW(L"\\\\.\\DISPLAY4", 0, &monitor, EDD_GET_DEVICE_INTERFACE_NAME));
    EXPECT_STREQ(monitor.DeviceID,
                 L"\\\\?\\DISPLAY#DEL40EE#5&2a8d8b8d&0&UID4352#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}");
}

TEST_F(EnumDisplayDevicesTest, NarrowRecordsMatchTheWideOnes)
{
    DISPLAY_DEVICEA narrow{};
    narrow.cb = sizeof(narrow);
    // Index 1 under \\.\DISPLAY1 is the cloned benq monitor.
    ASSERT_TRUE(EnumDisplayDevicesA("\\\\.\\DISPLAY1", 1, &narrow, 0));
    EXPECT_STREQ(narrow.DeviceName, "\\\\.\\DISPLAY1\\Monitor1");
    EXPECT_STREQ(narrow.DeviceID, "MONITOR\\BNQ7F05\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001");
    ASSERT_TRUE(EnumDisplayDevicesA(nullptr, 0, &narrow, 0));
    EXPECT_STREQ(narrow.DeviceString, "Intel(R) UHD Graphics 620");
}

TEST_F(EnumDisplayDevicesTest, RefusesUnknownDevicesAndShortRecords)
{
    DISPLAY_DEVICEW record{};
    record.cb = sizeof(record);
    EXPECT_FALSE(EnumDisplayDevicesW(L"\\\\.\\DISPLAY9", 0, &record, 0));
    // A monitor name is refused as a parent, because monitors have no devices below them.
    EXPECT_FALSE(EnumDisplayDevicesW(L"\\\\.\\DISPLAY1\\Monitor0", 0, &record, 0));
    // Indexes 0 to 6 are the seven sources, so 7 is past the end.
    EXPECT_FALSE(EnumDisplayDevicesW(nullptr, 7, &record, 0));
    record.cb = 8;
    // A cb of 8 is shorter than the record, so the call is refused.
    EXPECT_FALSE(EnumDisplayDevicesW(nullptr, 0, &record, 0));
}

} // namespace
