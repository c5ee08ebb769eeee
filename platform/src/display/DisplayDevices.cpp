// EnumDisplayDevices: the display sources of every adapter ("\\.\DISPLAYn"), then, under a
// source, the monitors it shows (or the idle monitor Windows lists there).
#include "DisplayModel.h"

#include <sim/Text.h>

#include <cstddef>

namespace {

using namespace win32::display;

// One record in wide text; the narrow entry point converts it.
struct DeviceRecord {
    // Becomes DeviceName: a source's GDI name, or a monitor's name under its source.
    std::wstring name;
    // Becomes DeviceString: the adapter's description for a source, or the monitor's registry
    // description for a monitor.
    std::wstring description;
    DWORD stateFlags = 0;
    // Becomes DeviceID: the adapter's PnP id for a source, or the monitor's device id or interface
    // path.
    std::wstring id;
    std::wstring key;
};

// A source counts as attached to the desktop when its current settings are attached or its adapter
// is in the session, even if it shows nothing. Only the primary source gets the primary flag.
DWORD sourceFlags(const sim::DisplayState& state, size_t source)
{
    const sim::DisplayAdapter& adapter = state.adapters[state.sources[source].adapter];
    DWORD flags = 0;
    if (state.sources[source].current.attached || adapter.inSession)
        flags |= DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
    if (state.primarySource() == source)
        flags |= DISPLAY_DEVICE_PRIMARY_DEVICE;
    if (adapter.mirroring)
        flags |= DISPLAY_DEVICE_MIRRORING_DRIVER;
    if (adapter.remote)
        flags |= DISPLAY_DEVICE_REMOTE;
    return flags;
}

// With no device name, index walks the sources of all adapters in state order. With a name, index
// walks the monitors listed under that source. An unknown name or an index past the end gives
// none.
std::optional<DeviceRecord> findDevice(const std::wstring* device, DWORD index, DWORD flags)
{
    const sim::DisplayState state = displays().state();
    if (!device) {
        if (index >= state.sources.size())
            return std::nullopt;
        const sim::DisplaySource& source = state.sources[index];
        const sim::DisplayAdapter& adapter = state.adapters[source.adapter];
        return DeviceRecord{source.gdiName, adapter.description, sourceFlags(state, index), adapter.pnpId,
                            sourceDeviceKey(adapter, source)};
    }
    const std::optional<size_t> source = state.findSource(*device);
    if (!source)
        return std::nullopt;
    const std::vector<size_t> listed = state.monitorsListedUnder(*source);
    if (index >= listed.size())
        return std::nullopt;
    const sim::DisplayMonitor& monitor = state.monitors[listed[index]];
    // Every listed monitor is reported attached; it is active only while it has a source.
    DWORD stateFlags = DISPLAY_DEVICE_ATTACHED;
    if (monitor.source)
        stateFlags |= DISPLAY_DEVICE_ACTIVE;
    const std::wstring id =
        (flags & EDD_GET_DEVICE_INTERFACE_NAME) ? monitorInterfacePath(monitor) : monitorDeviceId(monitor);
    // The monitor's name uses its position in the listed monitors, so index 0 under \\.\DISPLAY1
    // is \\.\DISPLAY1\Monitor0.
    return DeviceRecord{monitorDeviceName(state.sources[*source], index), monitor.registry.deviceDesc, stateFlags, id,
                        monitorDeviceKey(monitor)};
}

template <class Record>
BOOL fill(Record* target, const DeviceRecord& record)
{
    copyText(target->DeviceName, std::size(target->DeviceName), record.name);
    copyText(target->DeviceString, std::size(target->DeviceString), record.description);
    target->StateFlags = record.stateFlags;
    // Records of the older, shorter layout end before the id and key.
    if (target->cb >= sizeof(Record)) {
        copyText(target->DeviceID, std::size(target->DeviceID), record.id);
        copyText(target->DeviceKey, std::size(target->DeviceKey), record.key);
    }
    return TRUE;
}

} // namespace

BOOL WINAPI EnumDisplayDevicesW(LPCWSTR device, DWORD deviceIndex, PDISPLAY_DEVICEW displayDevice, DWORD flags)
{
    // A cb that stops before DeviceID fails. One that reaches DeviceID but not the full size gets
    // name, string and flags only.
    if (!displayDevice || displayDevice->cb < offsetof(DISPLAY_DEVICEW, DeviceID))
        return FALSE;
    // A null device enumerates sources; any non-null name, even an empty one, enumerates monitors
    // under the source it names.
    const std::wstring name = device ? device : L"";
    const std::optional<DeviceRecord> record = findDevice(device ? &name : nullptr, deviceIndex, flags);
    return record ? fill(displayDevice, *record) : FALSE;
}

BOOL WINAPI EnumDisplayDevicesA(LPCSTR device, DWORD deviceIndex, PDISPLAY_DEVICEA displayDevice, DWORD flags)
{
    if (!displayDevice || displayDevice->cb < offsetof(DISPLAY_DEVICEA, DeviceID))
        return FALSE;
    // The narrow name is read as UTF-8 and looked up in wide form, as in the wide entry point.
    const std::wstring name = device ? sim::fromUtf8(device) : L"";
    const std::optional<DeviceRecord> record = findDevice(device ? &name : nullptr, deviceIndex, flags);
    return record ? fill(displayDevice, *record) : FALSE;
}
