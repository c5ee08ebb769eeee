#pragma once
// A driver's map from the Windows display source names its displays carry ("\\.\DISPLAY1") to
// the physical monitors of the Windows monitor-configuration API (dxva2), through the first
// active monitor of each source. Every enumeration and lookup runs under the process's
// monitor-configuration lock.
#include <windows.h>

#include <physicalmonitorenumerationapi.h>

#include <map>
#include <string>
#include <vector>

class VistaDDC {
public:
    VistaDDC() = default;
    // Releases the physical monitors it holds.
    ~VistaDDC();
    VistaDDC(const VistaDDC&) = delete;
    VistaDDC& operator=(const VistaDDC&) = delete;

    // Builds the maps unless already enumerated; answers the enumerated flag (1 once an active
    // monitor was found).
    int Enumerate();
    // Forgets the enumeration, so that the next Enumerate builds the maps again.
    void ClearEnumerated() noexcept { m_enumerated = 0; }
    int IsEnumerated() const noexcept { return m_enumerated; }

    // Whether the source's first physical monitor answers a Get VCP Feature of code 0xDF.
    bool IsDDCSupported(const char* sourceName);
    // The handle of the source's first physical monitor, or null. The caller holds the
    // monitor-configuration lock while it uses the handle.
    HANDLE PhysicalMonitor(const char* sourceName) const;
    // The monitor device name that represents a source ("\\.\DISPLAY1\Monitor0"), or empty.
    std::string MonitorDeviceName(const char* sourceName) const;
    // The number of sources found.
    size_t OutputCount() const noexcept { return m_outputs.size(); }

private:
    struct Output {
        HMONITOR monitor = nullptr;    // null until matched
        std::string monitorDeviceName; // the source's first active monitor
    };

    void releasePhysicalMonitors();

    std::map<std::string, Output> m_outputs;
    std::map<std::string, std::vector<PHYSICAL_MONITOR>> m_physicalMonitors;
    int m_enumerated = 0;
};
