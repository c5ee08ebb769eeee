/*
 * Walks every display adapter with EnumDisplayDevicesW and, unless it is remote, every monitor
 * under it, building one DisplayInfo per attached monitor. A remote adapter gives one record, and
 * only while it is attached to the desktop. describe fills each record from the EDID found in the
 * registry for its device id, or with defaults when none is found, and keeps that EDID and its
 * instance path in the snapshot. After an adapter's monitors are listed, its active ones are
 * marked as a clone group when there is more than one.
 */
#include "DisplayEnumerator.h"

#include <DebugPrint.h>

#include <cwchar>
#include <vector>

namespace VMK {

namespace {

DISPLAY_DEVICEW emptyDevice()
{
    // EnumDisplayDevicesW needs cb set, so every reused device struct is reset with this before
    // the next call.
    DISPLAY_DEVICEW device{};
    device.cb = sizeof(device);
    return device;
}

std::wstring lowerHex(DWORD value)
{
    wchar_t text[16];
    // The id is printed in lowercase hex without a prefix, so 0x20001 becomes "20001". 16
    // characters hold any 32-bit value.
    std::swprintf(text, std::size(text), L"%x", static_cast<unsigned>(value));
    return text;
}

} // namespace

void DisplayEnumerator::describe(DisplayInfo& record, const std::wstring& deviceId,
                                 const std::optional<RegistryEdidLookup::InstanceEdid>& found,
                                 const wchar_t* nameWithoutEdid, DisplaySnapshot& snapshot)
{
    // Without an EDID, the serial is the display id in hex, so display 0x10002 gets "10002". The
    // native mode falls back to the decoder's default, and nothing is added to the snapshot.
    if (!found) {
        record.monitorName = nameWithoutEdid;
        record.manufacturer = L"Unknown";
        record.serialNumber = lowerHex(static_cast<DWORD>(record.displayId));
        record.videoInput = 0;
        record.nativeWidth = static_cast<std::int32_t>(EdidDecoder::kDefaultMode.width);
        record.nativeHeight = static_cast<std::int32_t>(EdidDecoder::kDefaultMode.height);
        record.nativeRefreshRate = static_cast<std::int32_t>(EdidDecoder::kDefaultMode.refreshRate);
        return;
    }
    const EdidBlock& edid = found->edid;
    // A monitor whose EDID names it nowhere is shown as one without an EDID is.
    record.monitorName = EdidDecoder::monitorName(edid);
    // An empty decoded name falls back to the name used for monitors without an EDID.
    if (record.monitorName.empty())
        record.monitorName = kMonitorWithoutEdidName;
    // Real monitors send such EDIDs too; what can be read of it is still the best there is.
    if (!EdidDecoder::checksumHolds(edid))
        DebugPrint(L"The EDID of display 0x%x fails its checksum; it is used as it is.\n",
                   static_cast<unsigned>(record.displayId));
    record.manufacturer = EdidDecoder::manufacturerName(edid);
    record.pnpId = EdidDecoder::modelId(edid);
    record.modelId = EdidDecoder::modelId(edid);
    record.serialNumber = EdidDecoder::serialNumber(edid);
    record.videoInput = EdidDecoder::videoInput(edid);
    const NativeMode native = EdidDecoder::nativeMode(edid);
    record.nativeWidth = static_cast<std::int32_t>(native.width);
    record.nativeHeight = static_cast<std::int32_t>(native.height);
    record.nativeRefreshRate = static_cast<std::int32_t>(native.refreshRate);
    // Only records backed by an EDID get an entry in the snapshot's EDID and instance maps.
    snapshot.edids[static_cast<DWORD>(record.displayId)] = edid;
    snapshot.instances[static_cast<DWORD>(record.displayId)] =
        L"DISPLAY\\" + RegistryEdidLookup::parseDeviceId(deviceId).model + L"\\" + found->instance;
}

DisplaySnapshot DisplayEnumerator::enumerate()
{
    DisplaySnapshot snapshot;
    DISPLAY_DEVICEW adapter = emptyDevice();
    // The loop ends at the first index EnumDisplayDevicesW rejects. Adapter numbers count from 1,
    // so every display id reaches at least 0x10000.
    for (DWORD adapterIndex = 0; EnumDisplayDevicesW(nullptr, adapterIndex, &adapter, 0); ++adapterIndex) {
        const DWORD adapterNumber = adapterIndex + 1;
        // Holds the adapter's fields that every record of this adapter starts from.
        DisplayInfo adapterPart;
        adapterPart.adapterName = adapter.DeviceName;
        adapterPart.adapterId = adapter.DeviceID;
        adapterPart.adapterString = adapter.DeviceString;
        adapterPart.isPrimary = (adapter.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0;

        std::vector<DisplayInfo> records;
        if (adapter.StateFlags & DISPLAY_DEVICE_REMOTE) {
            // A remote session's adapter stands for its one display, and only while it is
            // part of the desktop.
            if (adapter.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) {
                DisplayInfo record = adapterPart;
                // The third adapter's remote display, for example, gets 0x10003.
                record.displayId = static_cast<std::int32_t>(remoteDisplayId(adapterNumber));
                record.isActive = true;
                record.stateFlags = static_cast<std::int32_t>(adapter.StateFlags);
                describe(record, adapter.DeviceID, RegistryEdidLookup::find(adapter.DeviceID), kRemoteDisplayName,
                         snapshot);
                records.push_back(record);
            }
        } else {
            DISPLAY_DEVICEW monitor = emptyDevice();
            // Monitors are enumerated by the adapter's device name, and the loop ends at the first
            // index that fails.
            for (DWORD monitorIndex = 0; EnumDisplayDevicesW(adapter.DeviceName, monitorIndex, &monitor, 0);
                 ++monitorIndex) {
                // Attached monitors are recorded even when inactive; isActive tells them apart.
                if (monitor.StateFlags & DISPLAY_DEVICE_ATTACHED) {
                    DisplayInfo record = adapterPart;
                    // The second monitor of the first adapter gets (2 << 16) | 1 = 0x20001.
                    record.displayId = static_cast<std::int32_t>(makeDisplayId(monitorIndex + 1, adapterNumber));
                    record.monitorId = monitor.DeviceID;
                    record.stateFlags = static_cast<std::int32_t>(monitor.StateFlags);
                    record.isActive = (monitor.StateFlags & DISPLAY_DEVICE_ACTIVE) != 0;
                    describe(record, monitor.DeviceID, RegistryEdidLookup::find(monitor.DeviceID),
                             kMonitorWithoutEdidName, snapshot);
                    records.push_back(record);
                }
                monitor = emptyDevice();
            }
        }

        // Several active monitors on one source show the same picture: a clone group.
        std::list<std::int32_t> activeIds;
        for (const DisplayInfo& record : records)
            if (record.isActive)
                activeIds.push_back(record.displayId);
        for (DisplayInfo& record : records) {
            // Every record of the adapter, inactive ones included, gets the flag. With two active
            // monitors 0x10001 and 0x20001, each gets the list {0x10001, 0x20001}; with one, the
            // list stays as copied from adapterPart.
            record.sharesAdapter = activeIds.size() > 1;
            if (record.sharesAdapter)
                record.adapterDisplays = activeIds;
            // The snapshot's std::map keeps records in ascending display id, whatever order the
            // adapters came in.
            snapshot.records[static_cast<DWORD>(record.displayId)] = record;
        }
        adapter = emptyDevice();
    }
    return snapshot;
}

} // namespace VMK
