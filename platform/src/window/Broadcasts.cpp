// System broadcasts from the desktop, sent to this process's windows as Windows sends them:
// top-level windows for most, windows registered for device or session notifications for
// those. Each window gets the message on its own thread; a sender gives up on a hung thread.
#include "WindowManager.h"
#include "display/Scaling.h"

#include <dbt.h>
#include <wtsapi32.h>

#include <cstddef>
#include <cstring>

namespace win32::window {
namespace {

// How long the system waits for each window before it moves on.
constexpr DWORD kBroadcastTimeoutMs = 5000;

// One pending send: the target window, its parameters, and a payload that owns whatever lParam
// points into, keeping it alive for every send that shares it.
struct Delivery {
    HWND window;
    WPARAM wParam;
    LPARAM lParam;
    std::shared_ptr<void> payload;
};

// Sends to one window; an answer is missing when the window's thread did not answer in time.
std::optional<LRESULT> sendFromSystem(UINT message, const Delivery& delivery)
{
    // A window that local does not find is skipped with no answer.
    auto target = local(delivery.window);
    if (!target)
        return std::nullopt;
    SendOptions options;
    // abortIfHung with the five-second timeout bounds how long a hung or slow thread can hold the
    // sender; the payload is handed to the send as well.
    options.abortIfHung = true;
    options.timeoutMs = kBroadcastTimeoutMs;
    options.payload = delivery.payload;
    LRESULT result = 0;
    // A failed or timed-out send yields no answer, which deliverBroadcast treats as consent.
    if (!sendToLocal(target, message, delivery.wParam, delivery.lParam, options, &result))
        return std::nullopt;
    return result;
}

// Every top-level window of this process receives the same parameters and shares the one payload.
std::vector<Delivery> toTopLevel(WPARAM wParam, LPARAM lParam, std::shared_ptr<void> payload = {})
{
    std::vector<Delivery> deliveries;
    for (HWND window : ownTopLevelWindows())
        deliveries.push_back(Delivery{window, wParam, lParam, payload});
    return deliveries;
}

WPARAM powerCode(sim::PowerEvent event)
{
    switch (event) {
    case sim::PowerEvent::Suspend:
        return PBT_APMSUSPEND;
    case sim::PowerEvent::ResumeAutomatic:
        return PBT_APMRESUMEAUTOMATIC;
    case sim::PowerEvent::ResumeSuspend:
        return PBT_APMRESUMESUSPEND;
    case sim::PowerEvent::PowerStatusChange:
        return PBT_APMPOWERSTATUSCHANGE;
    }
    // A value outside the enumeration falls back to a power-status change.
    return PBT_APMPOWERSTATUSCHANGE;
}

WPARAM sessionCode(sim::SessionEvent event)
{
    switch (event) {
    case sim::SessionEvent::ConsoleConnect:
        return WTS_CONSOLE_CONNECT;
    case sim::SessionEvent::ConsoleDisconnect:
        return WTS_CONSOLE_DISCONNECT;
    case sim::SessionEvent::RemoteConnect:
        return WTS_REMOTE_CONNECT;
    case sim::SessionEvent::RemoteDisconnect:
        return WTS_REMOTE_DISCONNECT;
    case sim::SessionEvent::Logon:
        return WTS_SESSION_LOGON;
    case sim::SessionEvent::Logoff:
        return WTS_SESSION_LOGOFF;
    case sim::SessionEvent::Lock:
        return WTS_SESSION_LOCK;
    case sim::SessionEvent::Unlock:
        return WTS_SESSION_UNLOCK;
    }
    // An unknown session event falls back to WTS_SESSION_LOCK.
    return WTS_SESSION_LOCK;
}

GUID toGuid(const sim::Guid& guid)
{
    // The GUID fields map one to one; Data4's eight bytes are copied raw.
    GUID converted;
    converted.Data1 = guid.data1;
    converted.Data2 = guid.data2;
    converted.Data3 = guid.data3;
    std::memcpy(converted.Data4, guid.data4.data(), 8);
    return converted;
}

// DEV_BROADCAST_DEVICEINTERFACE_W with the name in place, valid while the message is handled.
std::shared_ptr<std::vector<uint8_t>> interfaceBroadcast(const sim::DeviceInterface& device)
{
    // The record is sized up to dbcc_name plus the name and its terminator; for example, a
    // 10-character name adds 22 bytes after the fixed part, and dbcc_size reports the whole
    // length.
    const size_t size = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (device.name.size() + 1) * sizeof(wchar_t);
    auto bytes = std::make_shared<std::vector<uint8_t>>(size, 0);
    auto* broadcast = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(bytes->data());
    broadcast->dbcc_size = static_cast<DWORD>(size);
    broadcast->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    broadcast->dbcc_classguid = toGuid(device.interfaceClass);
    // The terminator is copied too, into a vector that is already zero-filled.
    std::wmemcpy(broadcast->dbcc_name, device.name.c_str(), device.name.size() + 1);
    return bytes;
}

std::vector<Delivery> toDeviceListeners(const sim::DeviceInterface& device)
{
    const GUID interfaceClass = toGuid(device.interfaceClass);
    std::vector<HWND> windows;
    {
        // The matching windows are copied out under the kernel lock, and the sends happen later,
        // so no send is made while the lock is held.
        std::lock_guard guard(kernel::lock());
        for (const auto& [handle, registration] : state().devices) {
            // A window registered with DEVICE_NOTIFY_ALL_INTERFACE_CLASSES hears every interface;
            // the others hear only their own class.
            if (registration.allClasses || registration.interfaceClass == interfaceClass)
                windows.push_back(registration.window);
        }
    }
    // Each window gets a copy of its own, as a handler may change what it was given.
    std::vector<Delivery> deliveries;
    for (HWND window : windows) {
        auto bytes = interfaceBroadcast(device);
        deliveries.push_back(Delivery{window, 0, reinterpret_cast<LPARAM>(bytes->data()), bytes});
    }
    return deliveries;
}

std::vector<Delivery> toSessionListeners(WPARAM wParam, LPARAM lParam)
{
    std::vector<Delivery> deliveries;
    // Here the lock is held for the whole walk, which only collects handles; the sends happen
    // after it is released.
    std::lock_guard guard(kernel::lock());
    for (const auto& [value, window] : state().windows) {
        if (window->sessionNotifications)
            deliveries.push_back(Delivery{window->handle, wParam, lParam, nullptr});
    }
    return deliveries;
}

int scaled(int value, UINT numerator, UINT denominator)
{
    // Scales through 64 bits so that a large size times a DPI cannot overflow int; a zero previous
    // DPI leaves the value unchanged.
    return denominator ? static_cast<int>(static_cast<int64_t>(value) * numerator / denominator) : value;
}

// WM_DPICHANGED carries the rectangle the window is suggested to take at the new DPI.
std::vector<Delivery> toDpiListeners(const sim::SystemBroadcast& broadcast)
{
    std::vector<Delivery> deliveries;
    // One monitor's scaling changes what only a per-monitor-aware process sees; the others are
    // shown the system DPI, which stays.
    if (broadcast.area && win32::display::ownAwareness() != win32::display::Awareness::PerMonitor)
        return deliveries;
    for (HWND window : ownTopLevelWindows()) {
        // A window that the desktop does not describe, or that local no longer finds, is skipped
        // and keeps its DPI.
        const auto described = desktop().window(handleValue(window));
        auto target = local(window);
        if (!described || !target)
            continue;
        const sim::Rect& r = described->rect;
        // A window that does not overlap the changed area keeps its DPI; touching edges count as
        // no overlap.
        if (broadcast.area && (r.right <= broadcast.area->left || r.left >= broadcast.area->right ||
                               r.bottom <= broadcast.area->top || r.top >= broadcast.area->bottom))
            continue;
        // The window's DPI is switched before the message is sent, so a handler that asks for it
        // already sees the new value.
        UINT previous;
        {
            std::lock_guard guard(kernel::lock());
            previous = target->dpi;
            target->dpi = broadcast.dpi;
        }
        // The suggested rectangle keeps the top-left corner and scales the size by new over old
        // DPI; for example, 800x600 moving from 96 to 144 suggests 1200x900.
        auto suggested = std::make_shared<RECT>(RECT{r.left, r.top,
                                                     r.left + scaled(r.width(), broadcast.dpi, previous),
                                                     r.top + scaled(r.height(), broadcast.dpi, previous)});
        // Both halves of wParam carry the new DPI, since X and Y change alike.
        deliveries.push_back(Delivery{window, MAKEWPARAM(broadcast.dpi, broadcast.dpi),
                                      reinterpret_cast<LPARAM>(suggested.get()), suggested});
    }
    return deliveries;
}

// To the windows registered for the setting, with its new value as a POWERBROADCAST_SETTING.
std::vector<Delivery> toPowerSettingListeners(const sim::SystemBroadcast& broadcast)
{
    GUID setting{};
    setting.Data1 = broadcast.powerSetting.data1;
    setting.Data2 = broadcast.powerSetting.data2;
    setting.Data3 = broadcast.powerSetting.data3;
    std::memcpy(setting.Data4, broadcast.powerSetting.data4.data(), sizeof(setting.Data4));
    std::vector<HWND> windows;
    {
        std::lock_guard guard(kernel::lock());
        for (const auto& [handle, registration] : state().powerSettings)
            if (registration.setting == setting)
                windows.push_back(registration.window);
    }
    // The record ends in the value's bytes, as Windows lays it out.
    auto record = std::make_shared<std::vector<unsigned char>>(offsetof(POWERBROADCAST_SETTING, Data) + sizeof(DWORD));
    // The setting and its value live in one shared record, and every listener is pointed at the
    // same bytes.
    auto* header = reinterpret_cast<POWERBROADCAST_SETTING*>(record->data());
    header->PowerSetting = setting;
    header->DataLength = sizeof(DWORD);
    // The value goes through a DWORD so that exactly the four bytes DataLength announces are
    // written.
    const DWORD value = broadcast.powerSettingValue;
    std::memcpy(record->data() + offsetof(POWERBROADCAST_SETTING, Data), &value, sizeof(value));
    std::vector<Delivery> deliveries;
    for (HWND window : windows)
        deliveries.push_back(Delivery{window, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(record->data()), record});
    return deliveries;
}

} // namespace

bool deliverBroadcast(const sim::SystemBroadcast& broadcast)
{
    using Kind = sim::SystemBroadcast::Kind;
    // A kind that no case lists leaves message zero and no deliveries, so nothing is sent and the
    // result is true.
    UINT message = 0;
    std::vector<Delivery> deliveries;
    switch (broadcast.kind) {
    case Kind::DisplayChange:
        message = WM_DISPLAYCHANGE;
        deliveries = toTopLevel(broadcast.bitsPerPixel, MAKELPARAM(broadcast.width, broadcast.height));
        break;
    case Kind::SettingChange: {
        message = WM_SETTINGCHANGE;
        // The shared payload keeps the area text alive while the sends run; an empty area is sent
        // as a null lParam.
        auto area = std::make_shared<std::wstring>(broadcast.settingArea);
        deliveries = toTopLevel(broadcast.settingAction,
                                area->empty() ? 0 : reinterpret_cast<LPARAM>(area->c_str()), area);
        break;
    }
    case Kind::Power:
        message = WM_POWERBROADCAST;
        deliveries = toTopLevel(powerCode(broadcast.power), 0);
        break;
    case Kind::PowerSetting:
        message = WM_POWERBROADCAST;
        deliveries = toPowerSettingListeners(broadcast);
        break;
    case Kind::QueryEndSession:
    case Kind::EndSession: {
        // A zero reason stands for any end other than a logoff.
        const LPARAM reason = broadcast.logoff ? static_cast<LPARAM>(ENDSESSION_LOGOFF) : 0;
        if (broadcast.kind == Kind::QueryEndSession) {
            message = WM_QUERYENDSESSION;
            deliveries = toTopLevel(0, reason);
        } else {
            message = WM_ENDSESSION;
            // wParam tells whether the session really ends after the query.
            deliveries = toTopLevel(broadcast.ending ? TRUE : FALSE, reason);
        }
        break;
    }
    case Kind::DpiChange:
        message = WM_DPICHANGED;
        deliveries = toDpiListeners(broadcast);
        break;
    case Kind::Session:
        message = WM_WTSSESSION_CHANGE;
        deliveries = toSessionListeners(sessionCode(broadcast.session), broadcast.sessionId);
        break;
    case Kind::DevicesChanged:
        message = WM_DEVICECHANGE;
        deliveries = toTopLevel(DBT_DEVNODES_CHANGED, 0);
        break;
    case Kind::DeviceInterfaceArrival:
    case Kind::DeviceInterfaceRemoval:
        message = WM_DEVICECHANGE;
        deliveries = toDeviceListeners(broadcast.device);
        // Arrival and removal share the listener list and differ only in the event code.
        for (Delivery& delivery : deliveries)
            delivery.wParam = broadcast.kind == Kind::DeviceInterfaceArrival ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE;
        break;
    }
    // The end-session question is still asked of every window after one refuses, and any single
    // FALSE makes the whole answer false.
    bool agreed = true;
    for (const Delivery& delivery : deliveries) {
        const auto answer = sendFromSystem(message, delivery);
        // A window that does not answer in time is not asked again; only a FALSE refuses.
        if (message == WM_QUERYENDSESSION && answer && *answer == FALSE)
            agreed = false;
    }
    return agreed;
}

} // namespace win32::window

using namespace win32::window;
namespace kernel = win32::kernel;

HDEVNOTIFY WINAPI RegisterDeviceNotificationW(HANDLE recipient, LPVOID filter, DWORD flags)
{
    if (flags & DEVICE_NOTIFY_SERVICE_HANDLE) {
        // The program is no service: there is no service status handle to notify.
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const auto* header = static_cast<const DEV_BROADCAST_HDR*>(filter);
    // The filter must be a device-interface record at least as long as its fixed part; its class
    // GUID is stored even when all classes are asked for.
    if (!header || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE ||
        header->dbch_size < offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    const HWND window = static_cast<HWND>(recipient);
    // local is checked here before the lock is taken, whereas the power registration checks with
    // localLocked under the lock.
    if (!local(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const auto* interfaceFilter = static_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(filter);
    std::lock_guard guard(kernel::lock());
    State& s = state();
    // Handles are map keys taken from a counter stepped by four, not kernel objects; unregistering
    // erases the key.
    const uintptr_t handle = s.nextDevice;
    s.nextDevice += 4;
    s.devices[handle] = DeviceRegistration{window, (flags & DEVICE_NOTIFY_ALL_INTERFACE_CLASSES) != 0,
                                           interfaceFilter->dbcc_classguid};
    return reinterpret_cast<HDEVNOTIFY>(handle);
}

BOOL WINAPI UnregisterDeviceNotification(HDEVNOTIFY handle)
{
    std::lock_guard guard(kernel::lock());
    // A handle that was never returned, or was already unregistered, is refused.
    if (!state().devices.erase(reinterpret_cast<uintptr_t>(handle))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

HPOWERNOTIFY WINAPI RegisterPowerSettingNotification(HANDLE recipient, LPCGUID setting, DWORD flags)
{
    // Only window recipients are taken; service handles and any extra flag are refused.
    if (flags != DEVICE_NOTIFY_WINDOW_HANDLE || setting == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const HWND window = static_cast<HWND>(recipient);
    std::lock_guard guard(kernel::lock());
    if (!localLocked(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    State& s = state();
    const uintptr_t handle = s.nextPowerSetting;
    s.nextPowerSetting += 4;
    // A window may register the same setting more than once; each registration gets its own handle
    // and its own delivery.
    s.powerSettings[handle] = PowerSettingRegistration{window, *setting};
    return reinterpret_cast<HPOWERNOTIFY>(handle);
}

BOOL WINAPI UnregisterPowerSettingNotification(HPOWERNOTIFY handle)
{
    std::lock_guard guard(kernel::lock());
    if (!state().powerSettings.erase(reinterpret_cast<uintptr_t>(handle))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI WTSRegisterSessionNotification(HWND window, DWORD flags)
{
    // Both scopes are accepted and treated alike: the window hears every session broadcast.
    if (flags != NOTIFY_FOR_THIS_SESSION && flags != NOTIFY_FOR_ALL_SESSIONS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard guard(kernel::lock());
    auto target = localLocked(window);
    if (!target) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Registration is a flag on the window, so repeated calls do not stack, and one unregister
    // clears it.
    target->sessionNotifications = true;
    return TRUE;
}

BOOL WINAPI WTSUnRegisterSessionNotification(HWND window)
{
    std::lock_guard guard(kernel::lock());
    auto target = localLocked(window);
    if (!target) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Unregistering a window that never registered still succeeds.
    target->sessionNotifications = false;
    return TRUE;
}
