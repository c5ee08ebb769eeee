#include "TaskTray.h"

#include <DebugPrint.h>
#include <MemberFuncJob_T_T3.h>
#include <ProductKey.h>

#include <shellapi.h>

#include <cwchar>

namespace VMK {
namespace {

constexpr size_t kBalloonTextLimit = 255;
constexpr size_t kBalloonTitleLimit = 63;
constexpr int kStopThreadMs = 2000;

template <size_t N>
void copyCut(wchar_t (&field)[N], const std::wstring& text, size_t limit)
{
    const size_t count = std::min({text.size(), limit, N - 1});
    std::wmemcpy(field, text.c_str(), count);
    field[count] = 0;
}

} // namespace

TaskTray::TaskTray() : m_thread(VMKThread::create())
{
    if (!m_thread)
        DebugPrint(L"[TaskTray] the tray thread did not start\n");
}

TaskTray::~TaskTray()
{
    stopThread();
}

void TaskTray::setWindow(HWND window, UINT iconId)
{
    m_window = window;
    m_iconId = iconId;
}

void TaskTray::setBrandDisplays(IBrandDisplays* source)
{
    m_brandDisplays = source;
}

void TaskTray::setShowUserInterface(std::function<void()> show)
{
    m_showUserInterface = std::move(show);
}

NOTIFYICONDATAW TaskTray::iconData() const
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = m_window;
    data.uID = m_iconId;
    return data;
}

bool TaskTray::addIcon(HWND window, HICON icon)
{
    m_window = window;
    NOTIFYICONDATAW data = iconData();
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kCallbackMessage;
    data.hIcon = icon;
    copyCut(data.szTip, L"TAVO Monovue", kBalloonTextLimit);
    m_iconAdded = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    if (!m_iconAdded)
        DebugPrint(L"[TaskTray] the tray icon was not added\n");
    return m_iconAdded;
}

bool TaskTray::deleteIcon()
{
    if (!m_iconAdded)
        return false;
    NOTIFYICONDATAW data = iconData();
    m_iconAdded = false;
    return Shell_NotifyIconW(NIM_DELETE, &data) != FALSE;
}

bool TaskTray::queueBalloon(const wchar_t* title, const wchar_t* text, UINT timeoutMs)
{
    if (!title || !*title || !text || !*text || !m_thread)
        return false;
    using BalloonJob = MemberFuncJob_T_T3<TaskTray, bool, const std::wstring&, const std::wstring&, UINT>;
    Delegate balloon(std::make_shared<BalloonJob>(VMKJobBase::kReplacedByAny, &TaskTray::showBalloon, this,
                                                  std::wstring(title), std::wstring(text), timeoutMs));
    m_thread->post(IVMKThread::kPostPriority, &balloon, nullptr);
    return false;
}

bool TaskTray::showBalloon(const std::wstring& title, const std::wstring& text, UINT timeoutMs)
{
    const UINT shownMs = timeoutMs ? timeoutMs : kDefaultBalloonMs;
    NOTIFYICONDATAW data = iconData();
    data.uFlags = NIF_INFO;
    data.dwInfoFlags = NIIF_INFO;
    data.uTimeout = shownMs;
    copyCut(data.szInfo, text, kBalloonTextLimit);
    copyCut(data.szInfoTitle, title, kBalloonTitleLimit);
    const bool shown = Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
    Sleep(shownMs);
    return shown;
}

void TaskTray::stopThread()
{
    if (!m_thread)
        return;
    m_thread->stop(kStopThreadMs);
    delete m_thread;
    m_thread = nullptr;
}

LRESULT TaskTray::onTrayIconMessage(HWND window, LPARAM mouseMessage)
{
    switch (static_cast<UINT>(mouseMessage)) {
    case WM_LBUTTONDOWN:
        SetForegroundWindow(window);
        if (m_showUserInterface)
            m_showUserInterface();
        break;
    case WM_RBUTTONUP:
        SetForegroundWindow(window);
        showMenu(window);
        break;
    default:
        break;
    }
    return 1;
}

void TaskTray::showMenu(HWND window)
{
    const TrayMenuFacts facts = m_brandDisplays ? m_brandDisplays->trayMenuFacts() : TrayMenuFacts{};
    // The user's "TaskTray" switch off leaves only Exit in the menu.
    HMENU menu = m_menu.build(facts, ProductSwitchOn(L"TaskTray"));
    if (!menu)
        return;
    POINT cursor{};
    if (!GetCursorPos(&cursor))
        DebugPrint(L"[TaskTray] no cursor position: %lu\n", GetLastError());
    if (!TrackPopupMenuEx(menu, TPM_RIGHTALIGN, cursor.x, cursor.y, window, nullptr))
        DebugPrint(L"[TaskTray] the menu was not shown: %lu\n", GetLastError());
}

void TaskTray::destroyMenu()
{
    m_menu.destroy();
}

} // namespace VMK
