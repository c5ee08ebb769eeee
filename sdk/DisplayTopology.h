#pragma once
// A snapshot of the desktop's adapters, monitors and the EDIDs Windows keeps for them, which a
// vendor driver takes while it enumerates, to find the monitor device that belongs to an EDID.
#include "RegistryEdid.h"

#include <windows.h>

#include <array>
#include <map>
#include <string>
#include <vector>

class DisplayTopology {
public:
    using Edid = std::array<unsigned char, kRegistryEdidSize>;

    struct Monitor {
        DISPLAY_DEVICEA adapter;
        HMONITOR handle;
        MONITORINFOEXA info;
        DEVMODEA mode;
    };
    struct HandleInfo {
        HMONITOR handle;
        RECT monitor;
        RECT work;
        DWORD flags;
        std::string deviceName;
    };
    struct AdapterEntry {
        int vendorClass;
        DISPLAY_DEVICEA device; // a monitor device of the adapter
    };
    struct EdidEntry {
        std::string monitorDeviceName;
        Edid edid;
    };

    // Takes the snapshot.
    DisplayTopology();

    // The monitor device name of the first monitor whose registry EDID equals `edid` (128 bytes).
    bool FindAdapter(const unsigned char* edid, std::string& monitorDeviceName) const;
    // Sets the vendor class from the description's first adapter keyword; false when it holds none.
    bool ClassifyAdapter(const std::string& description);

    int VendorClass() const noexcept { return m_vendorClass; }
    const std::vector<Monitor>& Monitors() const noexcept { return m_monitors; }
    const std::vector<AdapterEntry>& Adapters() const noexcept { return m_adapters; }
    const std::vector<EdidEntry>& Edids() const noexcept { return m_edidList; }

private:
    static BOOL CALLBACK collectMonitor(HMONITOR handle, HDC, LPRECT, LPARAM self);
    HMONITOR handleFor(const DISPLAY_DEVICEA& adapter, const DEVMODEA& mode) const;
    void readEdids();

    std::vector<Monitor> m_monitors;
    std::map<HMONITOR, HandleInfo> m_handles;
    std::map<std::string, DISPLAY_DEVICEA> m_monitorDevices;
    std::vector<AdapterEntry> m_adapters;
    std::vector<std::string> m_modelIds;
    std::vector<std::string> m_driverKeys;
    std::vector<std::string> m_monitorDeviceNames;
    std::map<std::string, Edid> m_edidMap;
    std::vector<EdidEntry> m_edidList;
    int m_vendorClass = -1;
};
