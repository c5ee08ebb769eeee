/*
 * Writes the display adapters and monitors of a display state into a registry tree, under Windows'
 * class, video and enum paths. DisplayRegistry::write drives one TreeWriter over each adapter,
 * then each monitor instance, then the EDID of each connected monitor. Installation values are
 * written only when absent, so later edits to them survive repeated writes; EDID refreshes
 * overwrite. The returned flag tells whether any key was created or any value changed.
 */
#include "sim/DisplayRegistry.h"

#include "DeviceClasses.h"
#include "RegistryValueData.h"

#include "sim/Registry.h"
#include "sim/Text.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <string>
#include <string_view>
#include <utility>

namespace sim {
namespace {

// Each path built here starts with this prefix. TreeWriter::key walks it one component at a time
// from the root key, so "HKEY_LOCAL_MACHINE" itself becomes a child key of root.
const wchar_t kMachineSystem[] = L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\";
// The control set CurrentControlSet stands for on Windows, which programs also open by name.
const wchar_t kFirstControlSet[] = L"HKEY_LOCAL_MACHINE\\SYSTEM\\ControlSet001\\";
const wchar_t kDisplayClass[] = L"{4d36e968-e325-11ce-bfc1-08002be10318}";

// Packs strings as REG_MULTI_SZ data: each string's stringData bytes in turn, then two extra zero
// bytes.
std::vector<uint8_t> multiStringData(const std::vector<std::wstring>& strings)
{
    std::vector<uint8_t> bytes;
    for (const std::wstring& text : strings) {
        const std::vector<uint8_t> one = stringData(text);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

// Zero-pads to four digits, so 3 becomes "0003". Larger indexes print in full, and the buffer
// holds any size_t.
std::wstring fourDigits(size_t index)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"%04zu", index);
    return text;
}

std::wstring lowerCase(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// Creates keys and sets values only where they differ, noting whether anything did.
class TreeWriter {
public:
    // Every change made through one writer shares the time taken here, so all keys touched in one
    // write() get the same last-write time.
    TreeWriter(RegistryKey& root, Registry& registry) : root_(root), registry_(registry), time_(registry.now()) {}

    // Creates missing children with fresh key ids. Empty components from doubled or trailing
    // backslashes are skipped. Only creating a key marks the writer changed; visiting existing
    // keys does not.
    RegistryKey& key(std::wstring_view path)
    {
        RegistryKey* key = &root_;
        size_t start = 0;
        while (start < path.size()) {
            size_t end = path.find(L'\\', start);
            if (end == std::wstring_view::npos)
                end = path.size();
            if (end > start) {
                bool created = false;
                key = &key->childOrNew(path.substr(start, end - start), registry_.newKeyId(), time_, &created);
                changed_ |= created;
            }
            start = end + 1;
        }
        return *key;
    }

    // A value with the same type and bytes is left alone, so a repeated write keeps last-write
    // times and the changed flag as they were.
    void set(RegistryKey& key, std::wstring_view name, uint32_t type, std::vector<uint8_t> data)
    {
        const RegistryValue* existing = key.value(name);
        if (existing && existing->type == type && existing->data == data)
            return;
        key.setValue(name, type, std::move(data));
        key.lastWriteTime = time_;
        changed_ = true;
    }

    // What installation wrote stays as later changes left it.
    void install(RegistryKey& key, std::wstring_view name, uint32_t type, std::vector<uint8_t> data)
    {
        // Any existing value counts, even one of another type.
        if (!key.value(name))
            set(key, name, type, std::move(data));
    }

    void installText(RegistryKey& key, std::wstring_view name, std::wstring_view text)
    {
        install(key, name, kRegSz, stringData(text));
    }

    bool changed() const { return changed_; }

private:
    RegistryKey& root_;
    Registry& registry_;
    uint64_t time_;
    bool changed_ = false;
};

// Creates the monitor's Enum\DISPLAY\<model>\<instance> key with its install values, plus the EDID
// when the instance has one. When the instance names a driver, it also adds a DriverDesc at that
// path under Control\Class.
void writeMonitor(TreeWriter& writer, const MonitorInstance& monitor)
{
    const std::wstring path = std::wstring(kMachineSystem) + L"Enum\\DISPLAY\\" + monitor.model + L"\\" + monitor.instance;
    RegistryKey& instance = writer.key(path);
    writer.installText(instance, L"DeviceDesc", monitor.deviceDesc);
    writer.install(instance, L"HardwareID", kRegMultiSz, multiStringData({L"MONITOR\\" + monitor.model}));
    writer.installText(instance, L"Class", L"Monitor");
    writer.installText(instance, L"ClassGUID", kMonitorClassGuid);
    writer.installText(instance, L"Driver", monitor.driver);
    RegistryKey& parameters = writer.key(path + L"\\Device Parameters");
    if (monitor.edid)
        writer.install(parameters, L"EDID", kRegBinary, *monitor.edid);
    if (!monitor.driver.empty()) {
        RegistryKey& driver = writer.key(std::wstring(kMachineSystem) + L"Control\\Class\\" + monitor.driver);
        writer.installText(driver, L"DriverDesc", monitor.deviceDesc);
    }
}

// Windows reads a present monitor's EDID from the monitor whenever it enumerates it.
void refreshEdid(TreeWriter& writer, const DisplayMonitor& monitor)
{
    // A disconnected monitor, or one without an EDID, keeps whatever EDID the registry holds. A
    // connected one gets set(), unlike the install-once write in writeMonitor.
    if (!monitor.connected || !monitor.registry.edid)
        return;
    RegistryKey& parameters = writer.key(std::wstring(kMachineSystem) + L"Enum\\DISPLAY\\" + monitor.registry.model +
                                         L"\\" + monitor.registry.instance + L"\\Device Parameters");
    writer.set(parameters, L"EDID", kRegBinary, *monitor.registry.edid);
}

// The values of an adapter's driver key: what every display driver states, then what the
// description gives (which wins for a name it repeats).
std::vector<std::pair<std::wstring, std::wstring>> driverValues(const DisplayAdapter& adapter)
{
    // Four hex digits each: vendor 0x1234 with device 0xabcd gives pci\ven_1234&dev_abcd.
    wchar_t matching[48];
    std::swprintf(matching, 48, L"pci\\ven_%04x&dev_%04x", unsigned(adapter.vendorId), unsigned(adapter.deviceId));
    std::vector<std::pair<std::wstring, std::wstring>> values = {{L"DriverDesc", adapter.description},
                                                                 {L"MatchingDeviceId", lowerCase(matching)}};
    // Names match without regard to case. A repeated name replaces the earlier value in place and
    // keeps its position; new names are appended in the description's order.
    for (const auto& given : adapter.driverValues) {
        const auto same = std::find_if(values.begin(), values.end(),
                                       [&](const auto& value) { return equalsNoCase(value.first, given.first); });
        if (same != values.end())
            same->second = given.second;
        else
            values.push_back(given);
    }
    return values;
}

// The hardware ids of a PCI display adapter, most specific first, as SetupAPI reports them.
std::vector<std::wstring> hardwareIds(const DisplayAdapter& adapter)
{
    wchar_t device[32];
    // Upper-case hex here, unlike MatchingDeviceId.
    std::swprintf(device, 32, L"PCI\\VEN_%04X&DEV_%04X", unsigned(adapter.vendorId), unsigned(adapter.deviceId));
    std::vector<std::wstring> ids{adapter.pnpId};
    // For a pnpId such as PCI\VEN_1234&DEV_ABCD&SUBSYS_00000000&REV_01 the ids are that id, the id
    // without &REV_01, and then the two class-code forms. A pnpId without &REV_ yields three ids.
    const size_t revision = adapter.pnpId.rfind(L"&REV_");
    if (revision != std::wstring::npos)
        ids.push_back(adapter.pnpId.substr(0, revision));
    ids.push_back(std::wstring(device) + L"&CC_030000");
    ids.push_back(std::wstring(device) + L"&CC_0300");
    return ids;
}

// A driver value; a name "Settings\InstalledDisplayDrivers" is a value of the sub-key "Settings".
void installDriverValue(TreeWriter& writer, const std::wstring& keyPath, const std::wstring& name,
                        const std::wstring& text)
{
    // Only the last backslash splits the name, so "A\B\C" becomes value C of the sub-key A\B.
    const size_t slash = name.rfind(L'\\');
    if (slash == std::wstring::npos)
        writer.installText(writer.key(keyPath), name, text);
    else
        writer.installText(writer.key(keyPath + L"\\" + name.substr(0, slash)), name.substr(slash + 1), text);
}

void writeAdapter(TreeWriter& writer, const DisplayAdapter& adapter, size_t index)
{
    // The class sub-key is named after the adapter's position in state.adapters. Reordering the
    // adapters therefore changes which key each one owns, and the instance's Driver value below
    // points at this same path.
    const std::wstring driver = std::wstring(kDisplayClass) + L"\\" + fourDigits(index);
    const std::vector<std::pair<std::wstring, std::wstring>> values = driverValues(adapter);
    const std::wstring classKey = std::wstring(kMachineSystem) + L"Control\\Class\\" + driver;
    for (const auto& [name, text] : values)
        installDriverValue(writer, classKey, name, text);
    // Each display source's key below Control\Video carries the driver's values as well.
    for (uint32_t source = 0; source < adapter.sourceCount; ++source) {
        // Each prefix is a separate path to TreeWriter, so both control sets get their own copies.
        for (const wchar_t* controlSet : {kMachineSystem, kFirstControlSet}) {
            const std::wstring videoKey =
                std::wstring(controlSet) + L"Control\\Video\\" + adapter.videoKeyGuid + L"\\" + fourDigits(source);
            for (const auto& [name, text] : values)
                installDriverValue(writer, videoKey, name, text);
            if (adapter.displayFeatureControl) {
                // REG_DWORD bytes in little-endian order: 0x01020304 is stored as 04 03 02 01.
                std::vector<uint8_t> dword(4);
                for (size_t i = 0; i < 4; ++i)
                    dword[i] = static_cast<uint8_t>(*adapter.displayFeatureControl >> (8 * i));
                writer.install(writer.key(videoKey), L"DisplayFeatureControl", kRegDword, dword);
            }
        }
    }
    RegistryKey& instance = writer.key(std::wstring(kMachineSystem) + L"Enum\\" + adapter.pnpId + L"\\" + adapter.instance);
    writer.installText(instance, L"DeviceDesc", adapter.description);
    writer.install(instance, L"HardwareID", kRegMultiSz, multiStringData(hardwareIds(adapter)));
    writer.install(instance, L"CompatibleIDs", kRegMultiSz, multiStringData({L"PCI\\CC_030000", L"PCI\\CC_0300"}));
    writer.installText(instance, L"Class", L"Display");
    writer.installText(instance, L"ClassGUID", kDisplayClass);
    writer.installText(instance, L"Driver", driver);
}

} // namespace

// EDID refreshes run after writeMonitor, so a connected monitor's current EDID replaces one that
// an instance installed with different bytes.
bool DisplayRegistry::write(const DisplayState& state, const std::vector<MonitorInstance>& instances,
                            RegistryKey& root, Registry& registry)
{
    TreeWriter writer(root, registry);
    for (size_t a = 0; a < state.adapters.size(); ++a)
        writeAdapter(writer, state.adapters[a], a);
    for (const MonitorInstance& instance : instances)
        writeMonitor(writer, instance);
    for (const DisplayMonitor& monitor : state.monitors)
        refreshEdid(writer, monitor);
    return writer.changed();
}

} // namespace sim
