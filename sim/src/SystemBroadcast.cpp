/*
 * Builds SystemBroadcast values, with one named constructor per kind of system notice. Each
 * constructor starts from a default-constructed SystemBroadcast, sets kind and then sets only the
 * fields that kind uses. A receiver must therefore switch on kind before it reads any other field,
 * because the remaining fields keep whatever a default SystemBroadcast holds.
 */
#include "sim/SystemBroadcast.h"

namespace sim {

SystemBroadcast SystemBroadcast::displayChange(uint32_t bitsPerPixel, uint32_t width, uint32_t height)
{
    SystemBroadcast b;
    b.kind = Kind::DisplayChange;
    b.bitsPerPixel = bitsPerPixel;
    b.width = width;
    b.height = height;
    return b;
}

// The area string is moved in rather than copied again; an empty area stays empty.
SystemBroadcast SystemBroadcast::settingChange(uint32_t action, std::wstring area)
{
    SystemBroadcast b;
    b.kind = Kind::SettingChange;
    b.settingAction = action;
    b.settingArea = std::move(area);
    return b;
}

SystemBroadcast SystemBroadcast::powerChange(PowerEvent event)
{
    SystemBroadcast b;
    b.kind = Kind::Power;
    b.power = event;
    return b;
}

SystemBroadcast SystemBroadcast::powerSettingChange(Guid setting, uint32_t value)
{
    SystemBroadcast b;
    b.kind = Kind::PowerSetting;
    b.powerSetting = setting;
    b.powerSettingValue = value;
    return b;
}

SystemBroadcast SystemBroadcast::queryEndSession(bool logoff)
{
    SystemBroadcast b;
    b.kind = Kind::QueryEndSession;
    b.logoff = logoff;
    return b;
}

SystemBroadcast SystemBroadcast::endSession(bool ending, bool logoff)
{
    SystemBroadcast b;
    b.kind = Kind::EndSession;
    b.ending = ending;
    b.logoff = logoff;
    return b;
}

// area stays empty when the change comes with no rectangle, and it is stored exactly as given.
SystemBroadcast SystemBroadcast::dpiChange(uint32_t dpi, std::optional<Rect> area)
{
    SystemBroadcast b;
    b.kind = Kind::DpiChange;
    b.dpi = dpi;
    b.area = area;
    return b;
}

SystemBroadcast SystemBroadcast::sessionChange(SessionEvent event, uint32_t sessionId)
{
    SystemBroadcast b;
    b.kind = Kind::Session;
    b.session = event;
    b.sessionId = sessionId;
    return b;
}

// Carries only its kind, so a receiver learns that devices changed but not which ones; the two
// device-interface kinds below carry the device.
SystemBroadcast SystemBroadcast::devicesChanged()
{
    SystemBroadcast b;
    b.kind = Kind::DevicesChanged;
    return b;
}

SystemBroadcast SystemBroadcast::deviceInterfaceArrival(DeviceInterface device)
{
    SystemBroadcast b;
    b.kind = Kind::DeviceInterfaceArrival;
    b.device = std::move(device);
    return b;
}

SystemBroadcast SystemBroadcast::deviceInterfaceRemoval(DeviceInterface device)
{
    SystemBroadcast b;
    b.kind = Kind::DeviceInterfaceRemoval;
    b.device = std::move(device);
    return b;
}

} // namespace sim
