// The registry entries Windows keeps for the display devices, read as Windows programs read
// them: from a monitor's DeviceID to its instance below Enum\DISPLAY and its EDID, from the
// DeviceKeys to the driver keys.
#include "LabMachine.h"
#include "ListedMonitors.h"

#include <windows.h>

#include <sim/Registry.h>

#include <algorithm>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

namespace {

// Root of the monitor instances below HKEY_LOCAL_MACHINE. The trailing backslash lets a model name
// be appended directly, so kEnumDisplay + L"DEL40EE" is the model's key.
const wchar_t kEnumDisplay[] = L"SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\";

// A registry value as raw type and bytes. For strings the bytes are UTF-16 and can include the
// terminating null.
struct Value {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// A value of a machine-hive key; none when the key or the value is missing.
std::optional<Value> readValue(const std::wstring& keyPath, const wchar_t* name)
{
    // The key is opened read-only. When it cannot be opened, the result is the same empty optional
    // as for a missing value.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    Value value;
    DWORD size = 0;
    // The first query passes a null buffer, so it only reports the value's type and its size in
    // bytes.
    LSTATUS status = RegQueryValueExW(key, name, nullptr, &value.type, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        value.data.resize(size);
        // The second query fills the sized buffer. If the value grew between the two calls, this
        // fails and the whole read yields nothing.
        status = RegQueryValueExW(key, name, nullptr, &value.type, value.data.data(), &size);
        // The buffer is trimmed to the byte count that the second query actually wrote.
        value.data.resize(size);
    }
    // The key is closed on both outcomes before the status is checked, so a failed query leaves no
    // open handle.
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

// Returns the text of a REG_SZ value, or the marker "(missing)". A value of any other type,
// REG_EXPAND_SZ included, also reads as "(missing)", which lets tests compare the result with
// EXPECT_EQ directly.
std::wstring readText(const std::wstring& keyPath, const wchar_t* name)
{
    const std::optional<Value> value = readValue(keyPath, name);
    if (!value || value->type != REG_SZ)
        return L"(missing)";
    // The text ends at the first null character in the data, so a stored terminator never becomes
    // part of the string.
    return std::wstring(reinterpret_cast<const WCHAR*>(value->data.data()));
}

// Lists the direct subkey names in enumeration order. The list is empty when the key cannot be
// opened.
std::vector<std::wstring> subkeys(const std::wstring& keyPath)
{
    std::vector<std::wstring> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    // Each name must fit in 260 characters including its terminator.
    WCHAR name[260];
    for (DWORD i = 0;; ++i) {
        // The length is reset on every pass because RegEnumKeyExW overwrites it with the length of
        // the name it returned.
        DWORD length = 260;
        // Any status other than success ends the loop, including the normal end-of-list status.
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // The string is built from the returned length, so it does not depend on a null
        // terminator.
        names.emplace_back(name, length);
    }
    RegCloseKey(key);
    return names;
}

// The instance key below Enum\DISPLAY\<model> whose "Driver" is the driver key, the way the
// program finds a monitor's EDID from "MONITOR\<model>\<driver key>".
std::optional<std::wstring> instanceOf(const std::wstring& deviceId)
{
    // Splits a monitor DeviceID into model and driver key. For example,
    // "MONITOR\DEL40EE\{4d36e96e-e325-11ce-bfc1-08002be10318}\0002" gives the model "DEL40EE" and
    // the driver "{4d36e96e-e325-11ce-bfc1-08002be10318}\0002".
    const size_t modelStart = deviceId.find(L'\\') + 1;
    const size_t modelEnd = deviceId.find(L'\\', modelStart);
    const std::wstring model = deviceId.substr(modelStart, modelEnd - modelStart);
    const std::wstring driver = deviceId.substr(modelEnd + 1);
    // The first instance whose Driver text equals the driver key wins. An instance without a
    // Driver reads "(missing)" and so never matches.
    for (const std::wstring& instance : subkeys(kEnumDisplay + model)) {
        const std::wstring path = kEnumDisplay + model + L"\\" + instance;
        if (readText(path, L"Driver") == driver)
            return path;
    }
    return std::nullopt;
}

// "\Registry\Machine\System\..." as a path below HKEY_LOCAL_MACHINE.
std::wstring machinePath(const std::wstring& deviceKey)
{
    // rfind(prefix, 0) only matches at position 0, so it works as a starts-with test.
    // "\Registry\Machine\System\CurrentControlSet\Control\Class\{...}\0002" becomes
    // "System\CurrentControlSet\Control\Class\{...}\0002".
    const std::wstring prefix = L"\\Registry\\Machine\\";
    return deviceKey.rfind(prefix, 0) == 0 ? deviceKey.substr(prefix.size()) : L"(not a machine key)";
}

class DisplayRegistryTest : public test::LabMachineTest {
protected:
    std::vector<uint8_t> edidOf(const wchar_t* monitorId)
    {
        // The findMonitor result is dereferenced and used as an index without a check, so the id
        // must name a monitor in the machine description.
        const sim::DisplayState now = state();
        return now.monitors[*now.findMonitor(monitorId)].edid;
    }
};

TEST_F(DisplayRegistryTest, EveryListedMonitorLeadsToItsInstanceAndEdid)
{
    // Registry first, display API second: the entries are there from the machine's start.
    const std::optional<Value> dellEdid =
        readValue(std::wstring(kEnumDisplay) + L"DEL40EE\\5&2a8d8b8d&0&UID4352\\Device Parameters", L"EDID");
    // The Dell instance is read before any display API call has been made in this test.
    ASSERT_TRUE(dellEdid);
    EXPECT_EQ(dellEdid->type, DWORD(REG_BINARY));
    EXPECT_EQ(dellEdid->data, edidOf(L"dell"));

    // The ids below must follow the order in which listedMonitors returns the four monitors.
    const std::vector<DISPLAY_DEVICEW> monitors = test::listedMonitors();
    ASSERT_EQ(monitors.size(), 4u);
    const wchar_t* ids[] = {L"panel", L"benq", L"dell", L"aoc"};
    for (size_t m = 0; m < monitors.size(); ++m) {
        // Each failure message is labelled with the monitor id, so a failing row can be
        // identified.
        SCOPED_TRACE(ids[m]);
        const std::optional<std::wstring> instance = instanceOf(monitors[m].DeviceID);
        ASSERT_TRUE(instance);
        EXPECT_EQ(readText(*instance, L"DeviceDesc"), monitors[m].DeviceString);
        const std::optional<Value> hardwareId = readValue(*instance, L"HardwareID");
        ASSERT_TRUE(hardwareId);
        EXPECT_EQ(hardwareId->type, DWORD(REG_MULTI_SZ));
        const std::wstring deviceId = monitors[m].DeviceID;
        // Only the first string of the multi-string is compared, because the pointer stops at its
        // first null. Searching for a backslash from index 8 skips "MONITOR\", so the DeviceID is
        // cut to, for example, "MONITOR\DEL40EE".
        EXPECT_EQ(reinterpret_cast<const WCHAR*>(hardwareId->data.data()), deviceId.substr(0, deviceId.find(L'\\', 8)));
        const std::optional<Value> edid = readValue(*instance + L"\\Device Parameters", L"EDID");
        ASSERT_TRUE(edid);
        EXPECT_EQ(edid->data, edidOf(ids[m]));
        // The monitor's DeviceKey names its driver key.
        EXPECT_EQ(readText(machinePath(monitors[m].DeviceKey), L"DriverDesc"), monitors[m].DeviceString);
    }
}

TEST_F(DisplayRegistryTest, StaleInstancesStayWithOrWithoutAnEdid)
{
    // A stale instance from the description. It has no connected monitor but carries the spare
    // monitor's EDID.
    const std::wstring hp = std::wstring(kEnumDisplay) + L"HWP2683\\5&1f3c2a77&0&UID4352";
    EXPECT_EQ(readText(hp, L"Driver"), L"{4d36e96e-e325-11ce-bfc1-08002be10318}\\0005");
    const std::optional<Value> hpEdid = readValue(hp + L"\\Device Parameters", L"EDID");
    ASSERT_TRUE(hpEdid);
    EXPECT_EQ(hpEdid->data, edidOf(L"spare"));

    const std::wstring bare = std::wstring(kEnumDisplay) + L"Default_Monitor\\4&3b1f0e5&0&UID0";
    EXPECT_EQ(readText(bare, L"Driver"), L"{4d36e96e-e325-11ce-bfc1-08002be10318}\\0006");
    HKEY parameters = nullptr;
    // The key is opened by hand because readValue cannot tell a missing key from a missing value.
    // Here the key must exist while only EDID is absent.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, (bare + L"\\Device Parameters").c_str(), 0, KEY_READ, &parameters),
              ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(parameters, L"EDID", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(parameters);

    // A monitor that was never plugged in has no instance yet.
    EXPECT_EQ(subkeys(std::wstring(kEnumDisplay) + L"HWP2683"), std::vector<std::wstring>{L"5&1f3c2a77&0&UID4352"});
}

TEST_F(DisplayRegistryTest, HotPluggedMonitorIsInstalledBeforeItsArrivalAndKeptAfterItLeaves)
{
    const std::wstring spare = std::wstring(kEnumDisplay) + L"HWP2683\\5&2a8d8b8d&0&UID4354";
    // The default-UID4354 instance must not exist before the plug, or the arrival check below
    // would prove nothing.
    ASSERT_EQ(readText(spare, L"Driver"), L"(missing)") << "never plugged in so far";
    std::optional<std::wstring> driverAtArrival;
    // The Driver value is read inside the arrival notification. This captures the registry as it
    // stands when the arrival is reported, not after it.
    displays().addChangeListener([&](const sim::DisplayChange& change) {
        if (!change.arrived.empty())
            driverAtArrival = readText(spare, L"Driver");
    });
    displays().plug(L"spare");
    EXPECT_EQ(driverAtArrival, L"{4d36e96e-e325-11ce-bfc1-08002be10318}\\0004");
    // The model key now holds the stale UID4352 instance and the new UID4354 one.
    EXPECT_EQ(subkeys(std::wstring(kEnumDisplay) + L"HWP2683").size(), 2u);
    // Its description keeps the EDID out of the registry.
    EXPECT_FALSE(readValue(spare + L"\\Device Parameters", L"EDID"));

    DISPLAY_DEVICEW monitor{};
    monitor.cb = sizeof(monitor);
    ASSERT_TRUE(EnumDisplayDevicesW(L"\\\\.\\DISPLAY5", 0, &monitor, 0));
    // The first monitor listed under \\.\DISPLAY5 must resolve, through its driver key, to the new
    // instance.
    EXPECT_EQ(instanceOf(monitor.DeviceID), spare);

    displays().unplug(L"spare");
    // The instance is kept after the unplug, with the same driver key it got at arrival.
    EXPECT_EQ(readText(spare, L"Driver"), L"{4d36e96e-e325-11ce-bfc1-08002be10318}\\0004");
    // Windows keeps the instance across a restart too, though the monitor is not plugged in then.
    sim::Machine::restart();
    EXPECT_EQ(readText(spare, L"DeviceDesc"), L"Generic PnP Monitor");
}

TEST_F(DisplayRegistryTest, AdapterDeviceKeysAndDriverKeys)
{
    DISPLAY_DEVICEW adapter{};
    adapter.cb = sizeof(adapter);
    // Index 4 is the fifth source in enumeration order.
    ASSERT_TRUE(EnumDisplayDevicesW(nullptr, 4, &adapter, 0)); // \\.\DISPLAY5, second NVIDIA source
    const std::wstring videoKey = machinePath(adapter.DeviceKey);
    EXPECT_EQ(readText(videoKey, L"DriverDesc"), adapter.DeviceString);
    EXPECT_EQ(readText(videoKey, L"DriverVersion"), L"31.0.15.3623");
    EXPECT_EQ(readText(videoKey + L"\\Settings", L"InstalledDisplayDrivers"), L"nvldumd.dll");

    // The adapter's instance names its driver key below Control\Class, whose matching id is
    // part of the device id the display API reports.
    const std::wstring deviceId = adapter.DeviceID;
    // The adapter's DeviceID is itself a path below Enum, so its instances are the subkeys of that
    // path.
    const std::wstring instance = L"SYSTEM\\CurrentControlSet\\Enum\\" + deviceId;
    const std::vector<std::wstring> instances = subkeys(instance);
    ASSERT_EQ(instances.size(), 1u);
    const std::wstring driver = readText(instance + L"\\" + instances[0], L"Driver");
    EXPECT_EQ(driver, L"{4d36e968-e325-11ce-bfc1-08002be10318}\\0001");
    const std::wstring classKey = L"SYSTEM\\CurrentControlSet\\Control\\Class\\" + driver;
    EXPECT_EQ(readText(classKey, L"DriverVersion"), L"31.0.15.3623");
    EXPECT_EQ(readText(classKey, L"DriverDesc"), L"NVIDIA GeForce RTX 3060");
    EXPECT_EQ(readText(classKey + L"\\Settings", L"InstalledDisplayDrivers"), L"nvldumd.dll");
    // MatchingDeviceId is upper-cased before the substring search. The DeviceID is left as
    // reported, so the match depends on its letters already being upper case.
    std::wstring matching = readText(classKey, L"MatchingDeviceId");
    for (wchar_t& c : matching)
        c = towupper(c);
    EXPECT_NE(deviceId.find(matching), std::wstring::npos) << matching;
}

TEST_F(DisplayRegistryTest, BootRereadsConnectedMonitorsEdidsAndKeepsWhatWasChanged)
{
    const std::wstring dell = std::wstring(kEnumDisplay) + L"DEL40EE\\5&2a8d8b8d&0&UID4352\\Device Parameters";
    const std::wstring stale = std::wstring(kEnumDisplay) + L"HWP2683\\5&1f3c2a77&0&UID4352\\Device Parameters";
    const std::wstring nvidia = L"SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}\\0001";
    // Something else (an elevated program, a driver update) changed the keys meanwhile.
    auto keyAt = [](sim::RegistryKey& root, const std::wstring& path) {
        // Walks the simulated hive from its HKEY_LOCAL_MACHINE child, one backslash-separated
        // component at a time. A missing component yields null and ends the walk.
        sim::RegistryKey* key = root.child(L"HKEY_LOCAL_MACHINE");
        for (size_t start = 0; key && start < path.size();) {
            // For the last component find returns npos, and min caps it at the end of the path.
            // For example, "SYSTEM\CurrentControlSet" visits "SYSTEM", then "CurrentControlSet";
            // start then passes the size and the loop stops.
            const size_t end = std::min(path.find(L'\\', start), path.size());
            key = key->child(path.substr(start, end - start));
            start = end + 1;
        }
        return key;
    };
    // The callback's true result is what modify reports, and the test aborts if modify fails.
    ASSERT_TRUE(machine().component<sim::Registry>().modify([&](sim::RegistryKey& root) {
        for (const std::wstring& path : {dell, stale})
            keyAt(root, path)->setValue(L"EDID", REG_BINARY, {1, 2, 3});
        keyAt(root, dell)->setValue(L"Other", REG_DWORD, {7, 0, 0, 0});
        // The bytes are UTF-16LE "32" followed by a null character, which readText later returns
        // as "32".
        keyAt(root, nvidia)->setValue(L"DriverVersion", REG_SZ, {'3', 0, '2', 0, 0, 0});
        return true;
    }));
    // Confirms the write took effect before the restart, so the restored EDID below is caused by
    // the boot.
    ASSERT_EQ(readValue(dell, L"EDID")->data, (std::vector<BYTE>{1, 2, 3}));

    sim::Machine::restart();
    // The connected monitor's EDID is read from the monitor again; the rest stays as it was left.
    EXPECT_EQ(readValue(dell, L"EDID")->data, edidOf(L"dell"));
    EXPECT_TRUE(readValue(dell, L"Other"));
    // The stale instance has no connected monitor to reread, so its overwritten EDID survives the
    // restart.
    EXPECT_EQ(readValue(stale, L"EDID")->data, (std::vector<BYTE>{1, 2, 3}));
    EXPECT_EQ(readText(nvidia, L"DriverVersion"), L"32");
}

} // namespace
