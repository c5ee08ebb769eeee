// Shell_NotifyIconW over the machine's notification area.
#include <shellapi.h>

#include "NotifyIconEvents.h"

#include <sim/NotificationArea.h>

#include <cstddef>

namespace {

sim::NotificationArea& area()
{
    return sim::Machine::current().component<sim::NotificationArea>();
}

uint64_t windowValue(HWND window)
{
    return reinterpret_cast<uintptr_t>(window);
}

// A text field of the record, up to its terminator; a buffer without one gives all but its last
// character, as much as the field can hold with a terminator.
template <size_t N>
std::wstring field(const WCHAR (&buffer)[N], size_t limit = N - 1)
{
    size_t length = 0;
    while (length < limit && buffer[length])
        ++length;
    return std::wstring(buffer, length);
}

bool validSize(DWORD size)
{
    return size == sizeof(NOTIFYICONDATAW) || size == NOTIFYICONDATAW_V1_SIZE || size == NOTIFYICONDATAW_V2_SIZE ||
           size == NOTIFYICONDATAW_V3_SIZE;
}

// Applies the fields the flags name to the icon's state.
void apply(const NOTIFYICONDATAW& data, sim::NotifyIcon& icon)
{
    if (data.uFlags & NIF_MESSAGE) {
        icon.hasCallback = true;
        icon.callbackMessage = data.uCallbackMessage;
    }
    if (data.uFlags & NIF_ICON)
        icon.icon = reinterpret_cast<uintptr_t>(data.hIcon);
    if (data.uFlags & NIF_TIP)
        icon.tip = field(data.szTip, data.cbSize == NOTIFYICONDATAW_V1_SIZE ? 63 : 127);
    if (data.cbSize == NOTIFYICONDATAW_V1_SIZE)
        return; // the first version of the record ends after the tip
    if ((data.uFlags & NIF_STATE) && (data.dwStateMask & NIS_HIDDEN))
        icon.hidden = (data.dwState & NIS_HIDDEN) != 0;
    if (data.uFlags & NIF_SHOWTIP)
        icon.showTip = true;
}

// A balloon asked for with NIF_INFO; an empty text takes the current balloon away.
void showBalloon(const NOTIFYICONDATAW& data)
{
    if (!(data.uFlags & NIF_INFO) || data.cbSize == NOTIFYICONDATAW_V1_SIZE)
        return;
    sim::Balloon balloon;
    balloon.window = windowValue(data.hWnd);
    balloon.id = data.uID;
    balloon.text = field(data.szInfo);
    balloon.title = field(data.szInfoTitle);
    balloon.infoFlags = data.dwInfoFlags;
    balloon.timeoutMs = data.uTimeout;
    if (!balloon.text.empty())
        area().showBalloon(balloon);
}

} // namespace

BOOL WINAPI Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data)
{
    if (!data || !validSize(data->cbSize)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    win32::shell::connectNotifyIconEvents(area());
    const uint64_t window = windowValue(data->hWnd);
    switch (message) {
    case NIM_ADD: {
        sim::NotifyIcon icon;
        icon.window = window;
        icon.id = data->uID;
        apply(*data, icon);
        if (!area().add(icon))
            return FALSE;
        showBalloon(*data);
        return TRUE;
    }
    case NIM_MODIFY: {
        std::optional<sim::NotifyIcon> icon = area().icon(window, data->uID);
        if (!icon)
            return FALSE;
        apply(*data, *icon);
        if (!area().update(*icon))
            return FALSE;
        showBalloon(*data);
        return TRUE;
    }
    case NIM_DELETE:
        return area().remove(window, data->uID);
    case NIM_SETFOCUS:
        return area().icon(window, data->uID).has_value();
    case NIM_SETVERSION: {
        std::optional<sim::NotifyIcon> icon = area().icon(window, data->uID);
        if (!icon || data->cbSize == NOTIFYICONDATAW_V1_SIZE ||
            (data->uVersion != 0 && data->uVersion != NOTIFYICON_VERSION && data->uVersion != NOTIFYICON_VERSION_4))
            return FALSE;
        icon->version = data->uVersion;
        return area().update(*icon);
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}
