/*
 * Maps each display source to the physical monitors that the Windows monitor-configuration API
 * gives for it. Enumerate first gathers the desktop's HMONITORs into a map shared by the whole
 * process. It then lists the active, attached monitors of each non-mirroring adapter, keys one
 * Output per source, matches each source to an HMONITOR by device name, and opens that HMONITOR's
 * physical monitors. Lookups go from source name to Output to the physical-monitor vector.
 * Enumerate, the destructor, MonitorDeviceName and IsDDCSupported each take
 * MonitorConfigurationGuard.
 */
#include "VistaDDC.h"

#include "LowLevelMonitorConfiguration.h"
#include "MonitorConfigurationLock.h"
#include "SdkDebugLog.h"

#include <cstdio>

namespace {

constexpr BYTE kVcpVersionCode = 0xDF;
constexpr DWORD kPauseBeforeProbeMs = 30;

// The desktop's monitors with what Windows reports of them, shared by every driver's object.
std::map<HMONITOR, MONITORINFOEXA>& desktopMonitors()
{
    // A function-local static is built on the first call and is then one map for the process, so
    // Enumerate on any object clears and refills it for all of them.
    static std::map<HMONITOR, MONITORINFOEXA> monitors;
    return monitors;
}

// Callback of EnumDisplayMonitors: a monitor whose info cannot be read is skipped, and returning
// TRUE keeps the enumeration going either way.
BOOL CALLBACK addDesktopMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM)
{
    MONITORINFOEXA info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info))
        desktopMonitors()[monitor] = info;
    return TRUE;
}

} // namespace

VistaDDC::~VistaDDC()
{
    MonitorConfigurationGuard guard;
    releasePhysicalMonitors();
}

void VistaDDC::releasePhysicalMonitors()
{
    for (auto& [name, monitors] : m_physicalMonitors)
        DestroyPhysicalMonitors(static_cast<DWORD>(monitors.size()), monitors.data());
    // Cleared after destroying, so a later call finds nothing to destroy a second time.
    m_physicalMonitors.clear();
}

int VistaDDC::Enumerate()
{
    // Once an active monitor has been found, the maps are kept until ClearEnumerated; any other
    // flag value rebuilds them.
    if (m_enumerated == 1)
        return 1;
    MonitorConfigurationGuard guard;
    // Everything from a previous pass is dropped first, physical handles included, so no stale
    // HMONITOR or handle outlives a rebuild.
    desktopMonitors().clear();
    m_outputs.clear();
    releasePhysicalMonitors();

    std::fputs("Enumerating\n", stdout);
    EnumDisplayMonitors(nullptr, nullptr, addDesktopMonitor, 0);

    std::map<std::string, DISPLAY_DEVICEA> activeMonitors;
    for (DWORD adapterIndex = 0;; ++adapterIndex) {
        DISPLAY_DEVICEA adapter{};
        adapter.cb = sizeof adapter;
        if (!EnumDisplayDevicesA(nullptr, adapterIndex, &adapter, 0))
            break;
        if (adapter.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER)
            continue;
        for (DWORD monitorIndex = 0;; ++monitorIndex) {
            DISPLAY_DEVICEA monitor{};
            monitor.cb = sizeof monitor;
            if (!EnumDisplayDevicesA(adapter.DeviceName, monitorIndex, &monitor, 0))
                break;
            constexpr DWORD kActiveAndAttached = DISPLAY_DEVICE_ACTIVE | DISPLAY_DEVICE_ATTACHED;
            // Both flags must be set. The map is keyed by monitor device name, so its order puts
            // \\.\DISPLAY1\Monitor0 before \\.\DISPLAY1\Monitor1.
            if ((monitor.StateFlags & kActiveAndAttached) == kActiveAndAttached) {
                activeMonitors[monitor.DeviceName] = monitor;
                m_enumerated = 1;
            }
        }
    }
    // With no active monitor the maps stay empty and the answer is 0, since the flag was not 1 on
    // entry and nothing set it.
    if (activeMonitors.empty())
        return m_enumerated;

    for (const auto& [monitorName, record] : activeMonitors) {
        // The source is the name up to its last backslash, so \\.\DISPLAY1\Monitor0 gives
        // \\.\DISPLAY1; emplace keeps the first entry per source, which is the lowest monitor
        // name.
        const std::string source = monitorName.substr(0, monitorName.rfind('\\'));
        // A source showing several monitors (a clone) is represented by its first.
        m_outputs.emplace(source, Output{nullptr, monitorName});
    }
    for (const auto& [handle, info] : desktopMonitors()) {
        // szDevice holds the source name, so it finds the Output; where several HMONITORs share a
        // source, the first in handle order is kept.
        const auto output = m_outputs.find(info.szDevice);
        if (output != m_outputs.end() && !output->second.monitor)
            output->second.monitor = handle;
    }
    for (const auto& [source, output] : m_outputs) {
        DWORD count = 0;
        // A source with no matched HMONITOR, or with no physical monitor, gets no entry, so
        // PhysicalMonitor answers null for it.
        if (!output.monitor || !GetNumberOfPhysicalMonitorsFromHMONITOR(output.monitor, &count) || count == 0)
            continue;
        std::vector<PHYSICAL_MONITOR> monitors(count);
        if (GetPhysicalMonitorsFromHMONITOR(output.monitor, count, monitors.data()))
            m_physicalMonitors[output.monitorDeviceName] = std::move(monitors);
        else
            DebugLog("Failed to call [GetPhysicalMonitorsFromHMONITOR]. Error code = %d.\n",
                     static_cast<int>(GetLastError()));
    }
    return m_enumerated;
}

HANDLE VistaDDC::PhysicalMonitor(const char* sourceName) const
{
    // Takes no lock itself, since IsDDCSupported calls it under its own guard; a null or unknown
    // name, or a source without physical monitors, gives null.
    if (!sourceName)
        return nullptr;
    const auto output = m_outputs.find(sourceName);
    if (output == m_outputs.end())
        return nullptr;
    const auto physical = m_physicalMonitors.find(output->second.monitorDeviceName);
    if (physical == m_physicalMonitors.end() || physical->second.empty())
        return nullptr;
    return physical->second.front().hPhysicalMonitor;
}

std::string VistaDDC::MonitorDeviceName(const char* sourceName) const
{
    MonitorConfigurationGuard guard;
    const auto output = sourceName ? m_outputs.find(sourceName) : m_outputs.end();
    return output == m_outputs.end() ? std::string() : output->second.monitorDeviceName;
}

bool VistaDDC::IsDDCSupported(const char* sourceName)
{
    MonitorConfigurationGuard guard;
    const HANDLE monitor = PhysicalMonitor(sourceName);
    if (!monitor)
        return false;
    Sleep(kPauseBeforeProbeMs);
    DWORD current = 0, maximum = 0;
    // Last error is zeroed first, so a nonzero value afterwards was set during the probe and is
    // logged beside the verdict.
    SetLastError(ERROR_SUCCESS);
    const bool supported = GetVCPFeatureAndVCPFeatureReply(monitor, kVcpVersionCode, nullptr, &current, &maximum);
    const DWORD error = GetLastError();
    // This find cannot miss, because a non-null handle from PhysicalMonitor means the source is in
    // m_outputs.
    const std::string name = m_outputs.find(sourceName)->second.monitorDeviceName;
    DebugLog(supported ? "[VistaDDC::IsDDCSupported] %s supports ddc/ci." :
                         "[VistaDDC::IsDDCSupported] %s does not support ddc/ci.",
             name.c_str());
    if (error != ERROR_SUCCESS)
        DebugLog("[VistaDDC::IsDDCSupported] Last error: %d.", static_cast<int>(error));
    return supported;
}
