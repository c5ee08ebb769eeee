/*
 * Fills the shared display cache section during one enumeration pass. GetDisplayMonitorInfo lists
 * the monitors Windows reports as active and attached, with their registry EDIDs, into a list and
 * into slots numbered from 1. enumerateMethod2 then asks the driver for each card and port. It
 * matches every EDID read through the driver against that list and fills the matching cache
 * record. Unmatched displays go to orphan records that CheckSupportedMethod probes for DDC/CI. run
 * ties these steps together and marks the cache valid with a count, after which later runs return
 * that count at once. Adapter descriptions can change the module-wide monitors-per-card limit, and
 * the change lasts for the process.
 */
#include "Enumeration.h"

#include "Caching.h"
#include "DisplayAdapters.h"
#include "Driver.h"
#include "DriverInfo.h"
#include "SdkDebugLog.h"
#include "SdkText.h"
#include "VMKDisplaySystem.h"

// m_counted and the section's records are indexed by the same record number, so they must have the
// same size.
static_assert(CEnumeration::kCacheRecords == kDisplayCacheRecords, "one flag per cache record");

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Byte 19 is compared with 4 folded to 3, so EDIDs that differ only there still match.
constexpr int kEdidRevisionByte = 19;
// Adapters are queried at indices 0 to 8 only.
constexpr int kMaxAdapters = 9;
// The probe sleeps 100 ms after each failed read, so five passes add at most about 500 ms.
constexpr int kOrphanProbePasses = 5;
constexpr unsigned char kVcpVersionCode = 0xDF;
// ReadRegistryEdid gets this prefix followed by the model part of the monitor's DeviceID.
constexpr const char* kDisplayEnumKey = "System\\CurrentControlSet\\Enum\\Display\\";

// Kept for the process: set by the first adapter family that needs another limit.
int g_monitorsPerCard = 5;

bool contains(const char* text, const char* word)
{
    return std::strstr(text, word) != nullptr;
}

sDisplayCacheSection* section()
{
    return g_pCaching ? g_pCaching->Section() : nullptr;
}

// The monitor's DeviceID is "MONITOR\<model>\<driver key>"; the model may carry "&" parts.
void splitMonitorDeviceId(const std::string& deviceId, std::string& model, std::string& driverKey)
{
    // For example, "MONITOR\ABC1234&x\key\0001" gives the model "ABC1234" and the driver key
    // "key\0001". An ID with fewer than two backslashes leaves both empty.
    const size_t first = deviceId.find('\\');
    const size_t second = first == std::string::npos ? std::string::npos : deviceId.find('\\', first + 1);
    if (second == std::string::npos) {
        model.clear();
        driverKey.clear();
        return;
    }
    model = deviceId.substr(first + 1, second - first - 1);
    const size_t ampersand = model.rfind('&');
    if (ampersand != std::string::npos)
        model.resize(ampersand);
    driverKey = deviceId.substr(second + 1);
}

int windowsMonitorCount()
{
    return GetSystemMetrics(SM_CMONITORS);
}

void markValid(sDisplayCacheSection& cache, int count)
{
    // The count and the valid flag are written together under the cache lock. CAutoUnlock releases
    // the lock at scope end. Callers reach this only after section() has returned a section, so
    // g_pCaching is set.
    g_pCaching->Lock();
    CAutoUnlock unlock(g_pCaching);
    g_pCaching->SetDisplayCount(count);
    cache.cacheValid = 1;
}

} // namespace

CEnumeration::CEnumeration(CVMKDisplaySystem* system) : m_system(system) {}

int CEnumeration::MonitorsPerCard()
{
    return g_monitorsPerCard;
}

void CEnumeration::SetVendorMask(std::uint32_t mask)
{
    // Counts how many of the six listed bits are set. Two or more select run's per-family branch
    // and turn off the orphan workaround in enumerateMethod2.
    m_vendorCount = 0;
    for (std::uint32_t bit : {0x1u, 0x20u, 0x2u, 0x4u, 0x8u, 0x10u})
        m_vendorCount += (mask & bit) != 0 ? 1 : 0;
    m_multiGpu = m_vendorCount > 1;
}

int CEnumeration::driverTypeOf(CDriver* driver)
{
    // The driver's own family: interface codes are shared (the generic driver's is AMD's).
    return driver->GetDriverType();
}

int CEnumeration::run(CDriver* driver)
{
    sDisplayCacheSection* cache = section();
    if (!cache)
        return 0;
    // Only the low byte of cacheValid is tested. A valid cache returns its stored count without
    // touching the driver.
    if (cache->cacheValid & 0xFF)
        return cache->displayCount;
    if (!GetDisplayMonitorInfo(driver))
        return 0;
    const int windowsCount = windowsMonitorCount();

    // With at most one family, the driver's count is topped up from the Windows list. With
    // several, each family's count is kept separately and summed.
    if (m_vendorCount < 2) {
        int count = enumerateMethod2(driver);
        if (count < windowsCount) {
            // Monitors Windows lists that the driver did not reach still get their records,
            // without DDC/CI. Slots start at 1, records at 0.
            int added = 0;
            // For example, Windows monitors 0 to 2 sit in slots 1 to 3 and map to records 0 to 2.
            // If the driver matched monitor 0, records 1 and 2 are filled from slots 2 and 3.
            // Record 0 is skipped because m_counted[0] is set, so added is 2 and count becomes 3.
            for (int s = 0; s < kDisplayCacheRecords && added < windowsCount; ++s) {
                const sWindowsMonitor& slot = m_slots[s + 1];
                sDisplayCacheEntry& record = cache->records[s];
                if (slot.monitorDeviceName[0] == '\0')
                    continue;
                // An occupied record is never overwritten. It adds to the count only when it holds
                // this same monitor, has ddcUsable clear, and was not counted by the matching.
                if (record.monitorDeviceName[0] != '\0') {
                    // A monitor the matching counted is not counted twice.
                    if (std::strncmp(record.monitorDeviceName, slot.monitorDeviceName, sizeof record.monitorDeviceName) ==
                            0 &&
                        !record.ddcUsable && !m_counted[s])
                        ++added;
                    continue;
                }
                CopyTextField(record.monitorDeviceName, slot.monitorDeviceName);
                CopyTextField(record.monitorDescription, slot.monitorDescription);
                CopyTextField(record.adapterDeviceId, slot.adapterDeviceId);
                CopyTextField(record.adapterDescription, slot.adapterDescription);
                // The record takes the registry EDID and is marked enumerated; ddcUsable is not
                // set here.
                std::memcpy(record.edid, slot.edid, sizeof record.edid);
                record.edidRevision = slot.edidRevision;
                record.enumerated = 1;
                ++added;
            }
            count += added;
        }
        // A count of zero leaves the cache invalid, so the next run enumerates again.
        if (count != 0)
            markValid(*cache, count);
        return count;
    }

    const int count = enumerateMethod2(driver);
    // Codes 6 and 12 feed m_intelCount, 10 feeds m_nvidiaCount and 11 feeds m_amdCount. A generic
    // driver reporting 11 adds to m_amdCount, and any other code changes no total.
    switch (driver->GetApiCode()) {
    case 6:
    case 12: m_intelCount = count; break;
    case 10: m_nvidiaCount = count; break;
    case 11: m_amdCount = count; break;
    default: break;
    }
    const int sum = m_intelCount + m_amdCount + m_nvidiaCount;
    // The cache is marked valid only once the family totals cover every monitor Windows reports.
    // For example, with 3 Windows monitors, a first family finding 2 returns 2 and leaves the
    // cache invalid. A second family finding 1 brings the sum to 3 and marks it valid.
    if (sum >= windowsCount)
        markValid(*cache, sum);
    return sum;
}

int CEnumeration::GetDisplayMonitorInfo(CDriver*)
{
    // The slots and the Windows list are rebuilt from scratch on every call.
    std::fill(std::begin(m_slots), std::end(m_slots), sWindowsMonitor{});
    m_windowsMonitors.clear();
    DebugLog("Entering GetDisplayMonitorInfo\n");
    sDisplayCacheSection* cache = section();

    for (int i = 0; i < kMaxAdapters; ++i) {
        DISPLAY_DEVICEA adapter = EmptyDisplayDevice();
        if (!EnumDisplayDevicesA(nullptr, static_cast<DWORD>(i), &adapter, 0))
            break;
        DebugLog("Found graphics adapter at index %d [%s, %s, %s].\n", i, adapter.DeviceName, adapter.DeviceString,
                 adapter.DeviceID);
        DISPLAY_DEVICEA monitor = EmptyDisplayDevice();
        // The increment also resets monitor to EmptyDisplayDevice() before each further query.
        for (DWORD k = 0; EnumDisplayDevicesA(adapter.DeviceName, k, &monitor, 0); ++k, monitor = EmptyDisplayDevice()) {
            DebugLog("Found monitor at index %d [%s, %s, %s].\n", static_cast<int>(k), monitor.DeviceName,
                     monitor.DeviceString, monitor.DeviceID);
            // The section has records 0 to 8 only.
            if (cache && i + 1 < kDisplayCacheRecords)
                CopyTextField(cache->records[i + 1].adapterDeviceName, adapter.DeviceName);
            DWORD flags = monitor.StateFlags;
            // An adapter whose description has both "Intel" and "82865" counts every monitor not
            // named "Default" as active and attached, and sets the per-card limit to 3. "ATI",
            // "AMD" or "Radeon" sets the limit to 16 instead. The limit is module-wide, so the
            // last matching adapter decides it for every later enumeration.
            if (contains(adapter.DeviceString, "Intel") && contains(adapter.DeviceString, "82865")) {
                if (!contains(monitor.DeviceString, "Default"))
                    flags |= DISPLAY_DEVICE_ACTIVE | DISPLAY_DEVICE_ATTACHED;
                g_monitorsPerCard = 3;
            } else if (contains(adapter.DeviceString, "ATI") || contains(adapter.DeviceString, "AMD") ||
                       contains(adapter.DeviceString, "Radeon")) {
                g_monitorsPerCard = 16;
            }
            // A monitor that is not both active and attached gets no list entry and no slot.
            if (!(flags & DISPLAY_DEVICE_ACTIVE) || !(flags & DISPLAY_DEVICE_ATTACHED)) {
                if (!(flags & DISPLAY_DEVICE_ACTIVE))
                    DebugLog("Monitor isn't attached to a desktop.\n");
                else
                    DebugLog("Monitor isn't DISPLAY_DEVICE_MULTI_DRIVER.\n");
                continue;
            }
            sWindowsMonitor record{};
            CopyTextField(record.adapterDescription, adapter.DeviceString);
            // Adapter numbers start at 1, like the adapterDeviceName records written at i + 1
            // above.
            record.adapterNumber = i + 1;
            CopyTextField(record.adapterDeviceId, adapter.DeviceID);
            std::string model, driverKey;
            splitMonitorDeviceId(monitor.DeviceID, model, driverKey);
            const std::string key = kDisplayEnumKey + model;
            ReadRegistryEdid(key.c_str(), driverKey.c_str(), record.edid, record.monitorDescription);
            DebugLog("Driver value for this monitor is \"%s\".\n", driverKey.c_str());
            CopyTextField(record.monitorDeviceName, monitor.DeviceName);
            CopyTextField(record.adapterDeviceName, adapter.DeviceName);
            // edidRevision keeps byte 19 as read, while the stored EDID has a 4 lowered to 3 to
            // suit the comparison in enumerateMethod2.
            record.edidRevision = record.edid[kEdidRevisionByte];
            if (record.edid[kEdidRevisionByte] == 4)
                record.edid[kEdidRevisionByte] = 3;
            m_windowsMonitors.push_back(record);
        }
    }

    // Slot 0 stays empty, so at most kRecordSlots - 1 Windows monitors fit in the slots.
    std::fill(std::begin(m_slots), std::end(m_slots), sWindowsMonitor{});
    for (size_t n = 0; n < m_windowsMonitors.size() && n + 1 < kRecordSlots; ++n)
        m_slots[n + 1] = m_windowsMonitors[n];
    return 1;
}

int CEnumeration::enumerateMethod2(CDriver* driver)
{
    DebugLog("Entering EnumerateMethod2\n");
    DebugLog("Beginning hardware enumeration \n");
    if (!driver) {
        DebugLog("ERROR - Driver not available, in CEnumeration::enumerateMethod2\n");
        return 0;
    }
    sDisplayCacheSection* cache = section();
    if (!cache || !m_system)
        return 0;

    // GetCardInfo(0) supplies the card count in m_card. Cards 1 to the count are then only logged
    // here, and queried again in the port loop into m_card.
    m_card = {};
    driver->GetCardInfo(0, &m_card);
    const int cardCount = m_card.cardCount;
    cache->adapterCount = cardCount;
    DebugLog("No of GPUs found %d\n", cardCount);
    for (int j = 1; j <= cardCount; ++j) {
        sCardInfo card{};
        driver->GetCardInfo(j, &card);
        DebugLog("Card#%X\n", j);
        DebugLog("BaseAddress: 0x%x\nChipID: 0x%x\nFlags: 0x%x\nFunc No: 0x%x\nIOBase: 0x%x\nPciID: 0x%x\nSubID: 0x%x\n",
                 card.BaseAddress, card.ChipID, card.Flags, card.FuncNo, card.IOBase, card.PciID, card.SubID);
    }
    DebugLog("Begin EDID Query\n");
    if (cardCount <= 0)
        return 0;
    DebugLog("The number of graphics cards is %d.\n", cardCount);

    const int driverType = driverTypeOf(driver);
    int count = 0;
    for (int j = 1; j <= cardCount; ++j) {
        driver->GetCardInfo(j, &m_card);
        DebugLog("Querying card #%d.\n", j);
        for (int k = 1; k <= g_monitorsPerCard; ++k) {
            // With driver type 0, every card and monitor index asks for port 0; otherwise
            // MakeDisplayPort combines card j with index k.
            const std::uint32_t port = driverType == 0 ? 0 : MakeDisplayPort(static_cast<std::uint32_t>(j), k);
            DebugLog("Display Number returned by System: 0x%x\n", port);
            VMKSDK::IDisplay* display = m_system->FindDisplay(port, driverType);
            if (!display)
                continue;
            unsigned char edid[1000] = {};
            int size = sizeof edid;
            if (!driver->GetEdid(display, edid, &size)) {
                DebugLog("No EDID for this monitor\n");
                DebugLog("No EDID \n");
                continue;
            }
            DebugLog("Found EDID for this monitor\n");
            // Only the first sizeof m_edid bytes of the up to 1000 read take part in matching and
            // in the stored copies.
            std::memcpy(m_edid, edid, sizeof m_edid);
            const unsigned char ownRevision = edid[kEdidRevisionByte];
            DebugLogHex(edid, 256);

            int match = -1;
            // An all-zero EDID is never compared with the Windows monitors, so it always takes the
            // orphan path.
            const bool blank = std::all_of(std::begin(m_edid), std::end(m_edid), [](unsigned char b) { return b == 0; });
            for (size_t m = 0; !blank && m < m_windowsMonitors.size(); ++m) {
                const sWindowsMonitor& windows = m_windowsMonitors[m];
                // m_edid's byte 19 is lowered from 4 to 3 in place. The change stays for later
                // comparisons and for the copy stored in the record, while ownRevision keeps the
                // byte as read.
                if (m_edid[kEdidRevisionByte] == 4 && windows.edid[kEdidRevisionByte] == 3)
                    m_edid[kEdidRevisionByte] = 3;
                if (std::memcmp(m_edid, windows.edid, sizeof m_edid) != 0)
                    continue;
                // If every identical monitor is already enumerated, match stays on the first of
                // them and that record is left unchanged below.
                if (match < 0)
                    match = static_cast<int>(m);
                // Monitors of one model without a serial number send byte-identical EDIDs: each
                // display takes the next such monitor not yet associated, so that none is
                // reached through another's source.
                if (m >= static_cast<size_t>(kDisplayCacheRecords) || !cache->records[m].enumerated) {
                    match = static_cast<int>(m);
                    break;
                }
            }

            if (match >= kDisplayCacheRecords) {
                // The section has no record for it.
                DebugLog("Display number %d is beyond the display cache; the monitor is left out.\n", match);
                continue;
            }
            if (match >= 0) {
                const sWindowsMonitor& windows = m_windowsMonitors[static_cast<size_t>(match)];
                display->SetDisplayIndex(match);
                display->SetDeviceName(windows.adapterDeviceName);
                DebugLog("Association success. Display number for this monitor is %d\n", match);
                sDisplayCacheEntry& record = cache->records[match];
                // An already enumerated record leaves the record and the count unchanged, although
                // the display still takes its index and device name above.
                if (record.enumerated) {
                    DebugLog("This display has already been enumerated.\n");
                } else {
                    std::memcpy(record.edid, m_edid, sizeof record.edid);
                    record.edidRevision = ownRevision;
                    record.displayPort = static_cast<std::int32_t>(port);
                    // The matched monitor's own identity: several monitors share an adapter.
                    CopyTextField(record.adapterDescription, windows.adapterDescription);
                    CopyTextField(record.adapterDeviceId, windows.adapterDeviceId);
                    CopyTextField(record.monitorDeviceName, windows.monitorDeviceName);
                    CopyTextField(record.monitorDescription, windows.monitorDescription);
                    CopyTextField(record.adapterDeviceName, windows.adapterDeviceName);
                    record.enumerated = 1;
                    // m_counted lets run avoid adding this monitor a second time when it tops up
                    // from the Windows list.
                    m_counted[match] = true;
                    ++count;
                    DebugLog("DDC/CI supported for this monitor\n");
                }
                DebugLog("AETMA: PortToUse: 0x%x DisplayNum: %d\n", port, match);
            } else if (m_orphan <= kLastOrphanRecord) {
                const bool supported = CheckSupportedMethod(display, port, &m_orphan);
                DebugLog("Orphan: Port: 0x%x Orphan: 0x%x\n", port, m_orphan);
                if (supported) {
                    // m_orphan advances only when the probe succeeds. A failed probe's record
                    // keeps ddcUsable 0, so the next orphan overwrites it.
                    ++m_orphan;
                    ++count;
                }
            }
        }
    }

    // Records 1 up to the Windows monitor count, at most kDisplayCacheRecords - 1, that nothing
    // enumerated are flagged as placeholders.
    const int windowsCount = std::min(windowsMonitorCount(), kDisplayCacheRecords - 1);
    for (int r = 1; r <= windowsCount; ++r)
        if (!cache->records[r].enumerated)
            cache->records[r].placeholder = 1;

    DebugLog("Leaving EnumerateMethod2\n");
    DebugLog("End Edid Query\n");
    DebugLog(" AtLeastOneMonitorIsSupported : %d\n", count);
    // Applies with one family, exactly one supported display, and m_orphan moved past
    // kFirstOrphanRecord. The record at kFirstOrphanRecord is then copied to record 1 and its own
    // place cleared.
    if (!m_multiGpu && count == 1 && m_orphan > kFirstOrphanRecord) {
        DebugLog("[CEnumeration::enumerateMethod2] Orphan display workaround\n");
        cache->records[1] = cache->records[kFirstOrphanRecord];
        cache->records[kFirstOrphanRecord] = sDisplayCacheEntry{};
    }
    return count;
}

bool CEnumeration::CheckSupportedMethod(VMKSDK::IDisplay* display, std::uint32_t port, int* orphan)
{
    sDisplayCacheSection* cache = section();
    // a is the orphan record this display would take. With no cache, no display, or a outside the
    // orphan range, nothing is probed and the result is false.
    const int a = *orphan;
    if (!cache || !display || a < kFirstOrphanRecord || a > kLastOrphanRecord)
        return false;
    sDisplayCacheEntry& record = cache->records[a];
    // A record already enumerated with DDC working is reused without probing, and counts as
    // supported.
    if (record.enumerated && record.ddcUsable) {
        DebugLog("This display has already been enumerated.\n");
        return true;
    }
    // Earlier orphan records are compared by EDID so that one monitor seen on two ports keeps a
    // single record. For example, a = 5 with a duplicate at 4 sets *orphan to 4, and the caller's
    // increment brings it back to 5.
    for (int r = kFirstOrphanRecord; r < a; ++r) {
        if (cache->records[r].enumerated && std::memcmp(cache->records[r].edid, m_edid, sizeof m_edid) == 0) {
            // The same monitor on another port; the caller's increment restores the number.
            *orphan = a - 1;
            return true;
        }
    }
    // The record is written and marked enumerated before the probe. A failed probe leaves these
    // texts in place with ddcUsable 0.
    std::memcpy(record.edid, m_edid, sizeof record.edid);
    record.displayPort = static_cast<std::int32_t>(port);
    CopyTextField(record.adapterDescription, "n/a");
    CopyTextField(record.adapterDeviceId, "No Windows Info Availalbe");
    CopyTextField(record.monitorDeviceName, "No Windows Info Available");
    CopyTextField(record.monitorDescription, "Hot Plugged Monitor");
    record.enumerated = 1;

    // The orphan reads and writes through its own record from here on.
    display->SetDisplayIndex(a);
    DebugLog("CurrentDisplay %d\n", a);
    DebugLog("Entering CheckSupportedMethod\n");
    // ddcUsable is 1 for the duration of the probe and is set to its result afterwards.
    record.ddcUsable = 1;
    bool supported = false;
    for (int pass = 1; pass <= kOrphanProbePasses && !supported; ++pass) {
        int type = 0, maximum = 0, current = 0;
        // GetVCP's return value is ignored; only current decides the outcome of a pass.
        display->GetVCP(kVcpVersionCode, &type, &maximum, &current);
        DebugLog("Querying monitor version [pass #%d]. \n", pass);
        DebugLog("Got monitor version range [current = %d, min = %d, max = %d].\n", current, 0, maximum);
        // The reading must lie strictly between 255 and 1024. For example, 513 passes, while 0 or
        // 255 fails and leads to another pass.
        supported = current > 255 && current < 1024;
        if (!supported)
            Sleep(100);
    }
    record.ddcUsable = supported ? 1 : 0;
    return supported;
}
