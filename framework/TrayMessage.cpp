/*
 * Fills a notification for the hidden main window's tray icon and passes it to the shell as a
 * change to that existing icon. The shell's answer is returned as it stands.
 */
#include "TrayMessage.h"

#include "ProductKey.h"
#include "ProgramWindows.h"

#include <shellapi.h>

#include <algorithm>
#include <cwchar>

namespace VMK {
namespace {

// The icon of the hidden main window.
constexpr UINT kTrayIconId = 128;
constexpr UINT kTrayMessageMs = 5000;
constexpr size_t kTextLimit = 255;

} // namespace

BOOL ShowTrayMessage(const wchar_t* text)
{
    if (!text || !ProductSwitchOn(L"Messaging"))
        return FALSE;
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = g_hiddenWindow.load();
    data.uID = kTrayIconId;
    data.uFlags = NIF_INFO | NIF_SHOWTIP;
    data.dwInfoFlags = NIIF_INFO;
    data.uTimeout = kTrayMessageMs;
    // At most 255 characters are copied, which leaves room in szInfo for the terminating zero
    // written next.
    const size_t count = std::min(std::wcslen(text), kTextLimit);
    std::wmemcpy(data.szInfo, text, count);
    data.szInfo[count] = 0;
    data.szInfoTitle[0] = L' ';
    data.szInfoTitle[1] = 0;
    return Shell_NotifyIconW(NIM_MODIFY, &data);
}

} // namespace VMK
