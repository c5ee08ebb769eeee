#include "NotifyIconEvents.h"

#include <shellapi.h>

#include <mutex>
#include <vector>

namespace win32::shell {
namespace {


// What the shell reports for one event: version 3 and later add the selection and the context
// menu request to the mouse messages.
std::vector<UINT> notificationsFor(sim::IconEvent event, uint32_t version)
{
    const bool modern = version >= NOTIFYICON_VERSION;
    switch (event) {
    case sim::IconEvent::LeftDown:
        return {WM_LBUTTONDOWN};
    case sim::IconEvent::LeftUp:
        return modern ? std::vector<UINT>{WM_LBUTTONUP, NIN_SELECT} : std::vector<UINT>{WM_LBUTTONUP};
    case sim::IconEvent::LeftDoubleClick:
        return {WM_LBUTTONDBLCLK};
    case sim::IconEvent::RightDown:
        return {WM_RBUTTONDOWN};
    case sim::IconEvent::RightUp:
        return modern ? std::vector<UINT>{WM_RBUTTONUP, WM_CONTEXTMENU} : std::vector<UINT>{WM_RBUTTONUP};
    case sim::IconEvent::BalloonShown:
        return {NIN_BALLOONSHOW};
    case sim::IconEvent::BalloonClicked:
        return {NIN_BALLOONUSERCLICK};
    }
    return {};
}

void deliver(const sim::NotifyIcon& icon, sim::IconEvent event, int x, int y)
{
    const HWND owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(icon.window));
    for (const UINT notification : notificationsFor(event, icon.version)) {
        // Version 4 carries the event and the icon id in lParam and the anchor point in wParam;
        // earlier versions the icon id in wParam and the event in lParam.
        const bool version4 = icon.version >= NOTIFYICON_VERSION_4;
        const WPARAM wParam = version4 ? MAKEWPARAM(x, y) : icon.id;
        const LPARAM lParam = version4 ? MAKELPARAM(notification, icon.id) : static_cast<LPARAM>(notification);
        SendNotifyMessageW(owner, icon.callbackMessage, wParam, lParam);
    }
}

} // namespace

void connectNotifyIconEvents(sim::NotificationArea& area)
{
    static std::mutex mutex;
    static sim::NotificationArea* connected = nullptr;
    std::lock_guard lock(mutex);
    if (connected == &area)
        return;
    area.setEventSink(&deliver);
    connected = &area;
}

} // namespace win32::shell
