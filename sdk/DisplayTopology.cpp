/*
 * Takes a one-time snapshot of the desktop in the constructor, in a fixed order: the monitor
 * handles Windows reports, then every non-mirroring adapter with its monitor devices, then the
 * active monitors with their modes and handles, and finally each monitor device's registry EDID.
 * The monitor device names tie the steps together: they key the device map, and the model ids,
 * driver keys and names are pushed in that map's sorted order so that one index names one device
 * in all three vectors. FindAdapter then searches the EDID list.
 */
#include "DisplayTopology.h"

#include "DisplayAdapters.h"
#include "AdapterKeywords.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kDisplayEnumKey = "System\\CurrentControlSet\\Enum\\Display\\";

// "MONITOR\<model>[&...]\<driver key>": the model up to "&" or the next backslash, and the key.
void splitDeviceId(const std::string& deviceId, std::string& model, std::string& driverKey)
{
    // The outputs are cleared first, so an id without a backslash leaves both empty.
    model.clear();
    driverKey.clear();
    const size_t first = deviceId.find('\\');
    if (first == std::string::npos)
        return;
    const size_t end = deviceId.find_first_of("&\\", first + 1);
    // For "MONITOR\ABC1234\KEY\0003" the model is "ABC1234" and the driver key is "KEY\0003"; with
    // "MONITOR\ABC&X\KEY" the model stops at "&" and becomes "ABC".
    model = deviceId.substr(first + 1, end == std::string::npos ? std::string::npos : end - first - 1);
    const size_t second = deviceId.find('\\', first + 1);
    if (second != std::string::npos)
        driverKey = deviceId.substr(second + 1);
}

} // namespace

BOOL CALLBACK DisplayTopology::collectMonitor(HMONITOR handle, HDC, LPRECT, LPARAM self)
{
    auto* topology = reinterpret_cast<DisplayTopology*>(self);
    MONITORINFOEXA info{};
    info.cbSize = sizeof info;
    // A handle whose info cannot be read is left out of the map.
    if (GetMonitorInfoA(handle, &info))
        topology->m_handles[handle] = {handle, info.rcMonitor, info.rcWork, info.dwFlags, info.szDevice};
    // TRUE keeps EnumDisplayMonitors going over every monitor.
    return TRUE;
}

DisplayTopology::DisplayTopology()
{
    EnumDisplayMonitors(nullptr, nullptr, &DisplayTopology::collectMonitor, reinterpret_cast<LPARAM>(this));

    std::vector<std::pair<DISPLAY_DEVICEA, DISPLAY_DEVICEA>> active; // {adapter, monitor}
    DISPLAY_DEVICEA adapter = EmptyDisplayDevice();
    for (DWORD i = 0; EnumDisplayDevicesA(nullptr, i, &adapter, 0); ++i, adapter = EmptyDisplayDevice()) {
        // The vendor class is set only when a keyword matches, so an adapter with none keeps the
        // previous adapter's class (-1 before any match), and its monitors are recorded with that
        // class.
        ClassifyAdapter(adapter.DeviceString);
        if (adapter.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER)
            continue;
        DISPLAY_DEVICEA monitor = EmptyDisplayDevice();
        for (DWORD k = 0; EnumDisplayDevicesA(adapter.DeviceName, k, &monitor, 0); ++k, monitor = EmptyDisplayDevice()) {
            // Every monitor device is recorded, active or not; only active and attached ones
            // become Monitor entries.
            m_monitorDevices[monitor.DeviceName] = monitor;
            m_adapters.push_back({m_vendorClass, monitor});
            if ((monitor.StateFlags & DISPLAY_DEVICE_ACTIVE) && (monitor.StateFlags & DISPLAY_DEVICE_ATTACHED))
                active.emplace_back(adapter, monitor);
        }
    }

    for (const auto& [owner, monitor] : active) {
        Monitor entry{};
        entry.adapter = owner;
        entry.mode.dmSize = sizeof entry.mode;
        // The registry mode stands in when the current mode cannot be read, so that its position
        // can still locate a handle.
        if (!EnumDisplaySettingsExA(owner.DeviceName, ENUM_CURRENT_SETTINGS, &entry.mode, 0))
            EnumDisplaySettingsExA(owner.DeviceName, ENUM_REGISTRY_SETTINGS, &entry.mode, 0);
        if (!(owner.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP))
            continue;
        entry.handle = handleFor(owner, entry.mode);
        entry.info.cbSize = sizeof entry.info;
        if (entry.handle)
            GetMonitorInfoA(entry.handle, &entry.info);
        m_monitors.push_back(entry);
    }

    for (const auto& [name, device] : m_monitorDevices) {
        std::string model, driverKey;
        splitDeviceId(device.DeviceID, model, driverKey);
        m_modelIds.push_back(model);
        m_driverKeys.push_back(driverKey);
        m_monitorDeviceNames.push_back(name);
    }
    readEdids();
}

HMONITOR DisplayTopology::handleFor(const DISPLAY_DEVICEA& adapter, const DEVMODEA& mode) const
{
    // The whole name: "\\.\DISPLAY1" is part of "\\.\DISPLAY10" too.
    for (const auto& [handle, info] : m_handles)
        if (_stricmp(adapter.DeviceName, info.deviceName.c_str()) == 0)
            return handle;
    // Without a matching name, the handle is the monitor at the mode's desktop position, or null
    // when none lies there.
    return MonitorFromPoint({mode.dmPosition.x, mode.dmPosition.y}, MONITOR_DEFAULTTONULL);
}

void DisplayTopology::readEdids()
{
    for (size_t i = 0; i < m_modelIds.size(); ++i) {
        Edid edid{};
        char description[kRegistryDescriptionSize] = {};
        const std::string key = kDisplayEnumKey + m_modelIds[i];
        // The result is not checked, so a device whose EDID cannot be read keeps an all-zero EDID
        // in both the map and the list.
        ReadRegistryEdid(key.c_str(), m_driverKeys[i].c_str(), edid.data(), description);
        m_edidMap[m_monitorDeviceNames[i]] = edid;
        m_edidList.push_back({m_monitorDeviceNames[i], edid});
    }
}

bool DisplayTopology::FindAdapter(const unsigned char* edid, std::string& monitorDeviceName) const
{
    // Monitors whose EDID Windows never stored read as zeros; they match nothing.
    if (!edid || std::all_of(edid, edid + kRegistryEdidSize, [](unsigned char b) { return b == 0; }))
        return false;
    // The list is in device-name order, so the first device with an equal EDID wins.
    for (const EdidEntry& entry : m_edidList) {
        if (std::memcmp(entry.edid.data(), edid, kRegistryEdidSize) == 0) {
            monitorDeviceName = entry.monitorDeviceName;
            return true;
        }
    }
    return false;
}

bool DisplayTopology::ClassifyAdapter(const std::string& description)
{
    // AdapterKeywords order decides which vendor wins when a description holds several words.
    for (const sAdapterKeyword& keyword : AdapterKeywords()) {
        if (DescriptionHasWord(description, keyword.word)) {
            m_vendorClass = keyword.vendor;
            return true;
        }
    }
    return false;
}
