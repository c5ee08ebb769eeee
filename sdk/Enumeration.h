#pragma once
// One driver's part of an enumeration of the display system: it relates the displays the driver
// finds on its cards' ports to the monitors Windows lists (by EDID), gives each its display
// index and source name, fills its record in the display cache, probes displays Windows does
// not list (orphans) and finally marks the cache valid. Lives on the caller's stack for one
// enumeration.
#include "CardInfo.h"
#include "RegistryEdid.h"

#include <cstdint>
#include <vector>

class CDriver;
class CVMKDisplaySystem;
namespace VMKSDK {
class IDisplay;
}

// A monitor Windows lists as active, as the enumeration sees it (8-bit texts).
struct sWindowsMonitor {
    char monitorDescription[kRegistryDescriptionSize];
    char adapterDescription[300];
    char adapterDeviceId[500];
    char monitorDeviceName[100];
    std::int32_t adapterNumber; // the adapter's enumeration index plus 1
    unsigned char edid[kRegistryEdidSize];
    unsigned char edidRevision; // the EDID's own revision, before a 4 in `edid` became 3
    char adapterDeviceName[100];
};

class CEnumeration {
public:
    // Cache records 5 and above are kept for displays Windows does not list; the section ends
    // at record 8.
    static constexpr int kFirstOrphanRecord = 5;
    static constexpr int kLastOrphanRecord = 8;
    static constexpr int kRecordSlots = 14;
    static constexpr int kCacheRecords = 9;

    explicit CEnumeration(CVMKDisplaySystem* system);

    // Counts the vendor bits set; more than one makes this a multi-GPU enumeration.
    void SetVendorMask(std::uint32_t mask);
    // The number of displays the cache holds after this driver's turn.
    int run(CDriver* driver);
    // Fills the record table and the Windows monitor list; answers 1.
    int GetDisplayMonitorInfo(CDriver* driver);
    // Walks the driver's cards and ports; answers the displays matched or probed.
    int enumerateMethod2(CDriver* driver);
    // Probes a display Windows does not list, in the orphan record `*orphan`.
    bool CheckSupportedMethod(VMKSDK::IDisplay* display, std::uint32_t port, int* orphan);

    // The Windows monitors found, in enumeration order.
    const std::vector<sWindowsMonitor>& WindowsMonitors() const noexcept { return m_windowsMonitors; }
    int OrphanNumber() const noexcept { return m_orphan; }

    // The process-wide monitors-per-card limit (5 until an adapter sets it to 3 or 16).
    static int MonitorsPerCard();

private:
    // The cache driver type a driver's interface code gives (0: none).
    static int driverTypeOf(CDriver* driver);

    sCardInfo m_card{};
    CVMKDisplaySystem* m_system;
    bool m_multiGpu = false;
    unsigned char m_edid[kRegistryEdidSize] = {};
    int m_orphan = kFirstOrphanRecord;
    sWindowsMonitor m_slots[kRecordSlots] = {};
    std::vector<sWindowsMonitor> m_windowsMonitors;
    // Cache records this enumeration's matching already counted.
    bool m_counted[kCacheRecords] = {};
    int m_vendorCount = 0;
    int m_intelCount = 0;
    int m_amdCount = 0;
    int m_nvidiaCount = 0;
};
