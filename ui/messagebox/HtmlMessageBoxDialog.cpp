/*
 * Hosts a message-box page over a page view. At init it registers getData, setData and call toward
 * the view model, binds the OK and Cancel buttons, sets the caption style, sizes the window to its
 * client area, optionally starts a time limit, and then navigates to the page. Calls named this.*
 * are handled by the dialog and all others go to the view model. The box ends with 1 for OK or 2
 * for Cancel, and an unanswered time limit ends as Cancel. The browser window filter is installed
 * after each document completes and removed before each navigation and on destroy.
 */
#include "HtmlMessageBoxDialog.h"

#include "dialog/BrowserKeys.h"
#include "dialog/BrowserWindowFilter.h"
#include "dialog/WindowCentring.h"

#include <DebugPrint.h>

#include <cwchar>

namespace VMK {
namespace {

// Id of the timer that ends an unanswered box.
constexpr UINT_PTR kTimeLimitTimer = 1;
// Result of doModal for OK and for Cancel.
constexpr INT_PTR kOk = 1;
constexpr INT_PTR kCancel = 2;

using Arguments = std::vector<ExternalValue>;

} // namespace

HtmlMessageBoxDialog::HtmlMessageBoxDialog(std::unique_ptr<IHtmlView> view, std::wstring pageFile,
                                           IHtmlMsgBoxVM* viewModel, const HtmlMessageBox::Style& style)
    : HtmlDialog(std::move(view), nullptr, kClientWidth, kClientHeight), m_pageFile(std::move(pageFile)),
      m_viewModel(viewModel), m_style(style)
{
}

BOOL HtmlMessageBoxDialog::onInitDialog()
{
    // Without a view model, no page methods are registered and no tag is set; only the OK and
    // Cancel buttons work.
    if (m_viewModel) {
        addPageMethods();
        m_viewModel->setTag(reinterpret_cast<INT_PTR>(static_cast<IGui*>(this)));
    }
    onClick(L"ButtonOK", [this](const std::wstring&) { endDialog(kOk); });
    onClick(L"ButtonCancel", [this](const std::wstring&) { endDialog(kCancel); });
    // Must precede placeForClient, which sizes the frame from the current styles; swapped, the
    // window would be sized for the old frame.
    applyStyles();
    // When the frame size cannot be computed, only the z-order is set and the window is hidden,
    // leaving its size and position as they are.
    if (!placeForClient(kClientWidth, kClientHeight))
        SetWindowPos(hwnd(), m_style.topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    if (m_style.timeLimitMs != 0) {
        // m_endsAtMs stays 0 without a limit, which timeLeft reads as no limit; e.g. a 15000 ms
        // limit ends the box 15 s after init.
        m_endsAtMs = GetTickCount64() + m_style.timeLimitMs;
        SetTimer(hwnd(), kTimeLimitTimer, m_style.timeLimitMs, nullptr);
    }
    navigate(m_pageFile);
    return TRUE;
}

void HtmlMessageBoxDialog::addPageMethods()
{
    using T = ExternalType;
    ExternalMethodTable& methods = externalMethods();
    methods.add(L"getData", {T::BSTR}, T::BSTR, [this](const Arguments& arguments) {
        std::wstring out;
        m_viewModel->getData(arguments[0].asText(), out);
        return ExternalValue::text(out);
    });
    methods.add(L"setData", {T::BSTR, T::BSTR}, T::BOOL, [this](const Arguments& arguments) {
        return ExternalValue::boolean(m_viewModel->setData(arguments[0].asText(), arguments[1].asText()));
    });
    methods.add(L"call", {T::BSTR, T::BSTR}, T::BSTR, [this](const Arguments& arguments) {
        return ExternalValue::text(callFromPage(arguments[0].asText(), arguments[1].asText()));
    });
}

// Every this.* name the dialog handles answers an empty string except this.time_left.
std::wstring HtmlMessageBoxDialog::callFromPage(const std::wstring& name, const std::wstring& arguments)
{
    if (name == L"this.resize") {
        resizeFromPage(arguments);
    } else if (name == L"this.show") {
        showFromPage(arguments);
    } else if (name == L"this.cancel" || name == L"this.close") {
        endDialog(kCancel);
    } else if (name == L"this.ok") {
        endDialog(kOk);
    } else if (name == L"this.time_left") {
        return timeLeft();
    } else {
        std::wstring out;
        m_viewModel->call(name, arguments, out);
        return out;
    }
    return std::wstring();
}

void HtmlMessageBoxDialog::applyStyles()
{
    LONG style = GetWindowLongW(hwnd(), GWL_STYLE);
    if (m_style.caption) {
        style |= WS_CAPTION | WS_SYSMENU;
    } else {
        // Without a caption, the dialog, window-edge and client-edge frames go as well, leaving a
        // borderless window.
        style &= ~(WS_CAPTION | WS_SYSMENU);
        SetWindowLongW(hwnd(), GWL_EXSTYLE,
                       GetWindowLongW(hwnd(), GWL_EXSTYLE) & ~(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE));
    }
    SetWindowLongW(hwnd(), GWL_STYLE, style);
}

// Grows the wanted client area by the frame of the current styles, e.g. a 400 by 300 client
// becomes a larger window rect, and places that. Centred boxes are moved and sized but kept
// hidden; others keep their position and change size only. Returns false only when the frame
// cannot be computed.
bool HtmlMessageBoxDialog::placeForClient(LONG width, LONG height)
{
    RECT rect{0, 0, width, height};
    if (!AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongW(hwnd(), GWL_STYLE)), FALSE,
                            static_cast<DWORD>(GetWindowLongW(hwnd(), GWL_EXSTYLE))))
        return false;
    const LONG windowWidth = rect.right - rect.left;
    const LONG windowHeight = rect.bottom - rect.top;
    HWND order = m_style.topmost ? HWND_TOPMOST : HWND_NOTOPMOST;
    if (m_style.centred) {
        const POINT at = CentredOnWorkArea(hwnd(), windowWidth, windowHeight);
        SetWindowPos(hwnd(), order, at.x, at.y, windowWidth, windowHeight, SWP_NOACTIVATE | SWP_HIDEWINDOW);
    } else {
        SetWindowPos(hwnd(), order, 0, 0, windowWidth, windowHeight, SWP_NOMOVE | SWP_NOACTIVATE);
    }
    return true;
}

void HtmlMessageBoxDialog::resizeFromPage(const std::wstring& arguments)
{
    unsigned width = 0;
    unsigned height = 0;
    // Expects "width,height", e.g. "480,320"; anything with fewer than two numbers is logged and
    // ignored.
    if (std::swscanf(arguments.c_str(), L"%u,%u", &width, &height) != 2) {
        DebugPrint(L"[HtmlMessageBox] this.resize needs a width and a height: %s\n", arguments.c_str());
        return;
    }
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    // Uses the work area of the monitor the box is on, or the primary one when it is on none.
    GetMonitorInfoW(MonitorFromWindow(hwnd(), MONITOR_DEFAULTTOPRIMARY), &monitor);
    const LONG areaWidth = monitor.rcWork.right - monitor.rcWork.left;
    const LONG areaHeight = monitor.rcWork.bottom - monitor.rcWork.top;
    // Zero sizes, and client sizes wider or taller than that work area, are refused with no
    // change; the frame is not counted in the check.
    if (width == 0 || height == 0 || width > static_cast<unsigned>(areaWidth) || height > static_cast<unsigned>(areaHeight)) {
        DebugPrint(L"[HtmlMessageBox] this.resize %u,%u does not fit the work area\n", width, height);
        return;
    }
    placeForClient(static_cast<LONG>(width), static_cast<LONG>(height));
}

void HtmlMessageBoxDialog::showFromPage(const std::wstring& arguments)
{
    // Text that is no number reads as 0.
    if (std::wcstol(arguments.c_str(), nullptr, 10) == 0) {
        ShowWindow(hwnd(), SW_HIDE);
        return;
    }
    // Shows the box with the style's z-order without moving or resizing it, e.g. for "1".
    SetWindowPos(hwnd(), m_style.topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

std::wstring HtmlMessageBoxDialog::timeLeft() const
{
    // Empty when no time limit was set.
    if (m_endsAtMs == 0)
        return std::wstring();
    const ULONGLONG now = GetTickCount64();
    // Milliseconds still left, e.g. an end at 20000 and a time of 18500 give "1500"; after the end
    // this gives "0" rather than wrapping.
    return std::to_wstring(now >= m_endsAtMs ? 0 : m_endsAtMs - now);
}

BOOL HtmlMessageBoxDialog::preTranslateMessage(MSG* message)
{
    // Answering TRUE keeps the message from the page; FALSE lets it through.
    switch (message->message) {
    case WM_KEYDOWN:
        // Enter and every other key stay the page's: no key ends the box by itself.
        return IsBrowserOrZoomKey(message->wParam) ? TRUE : FALSE;
    case WM_MOUSEWHEEL:
        // Ctrl with the wheel is held back, so the page cannot be zoomed that way.
        return (LOWORD(message->wParam) & MK_CONTROL) ? TRUE : FALSE;
    case WM_GESTURE:
        // Gestures are turned into WM_NULL, so they still pass on but do nothing.
        message->message = WM_NULL;
        return FALSE;
    default:
        return FALSE;
    }
}

LRESULT HtmlMessageBoxDialog::windowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        if (wParam == kTimeLimitTimer) {
            // Killed first, so the limit fires once; the box then ends as Cancel, and other timers
            // go to the base dialog.
            KillTimer(hwnd(), kTimeLimitTimer);
            DebugPrint(L"[HtmlMessageBox] unanswered for %u ms: ends as Cancel\n", m_style.timeLimitMs);
            endDialog(kCancel);
            return 0;
        }
        break;
    case WM_DESTROY:
        // The filter is removed while the window still exists, and the base dialog then handles
        // the destroy.
        RemoveBrowserWindowFilter(hwnd());
        break;
    default:
        break;
    }
    return HtmlDialog::windowProc(message, wParam, lParam);
}

void HtmlMessageBoxDialog::onBeforeNavigate(const std::wstring& url)
{
    // Removed before each navigation, so the filter never stays on the browser window of a page
    // being left.
    RemoveBrowserWindowFilter(hwnd());
    HtmlDialog::onBeforeNavigate(url);
}

void HtmlMessageBoxDialog::onDocumentComplete(const std::wstring& url)
{
    HtmlDialog::onDocumentComplete(url);
    // Installed after the base dialog has handled the completed document, so it covers the new
    // page's browser window.
    InstallBrowserWindowFilter(hwnd());
}

} // namespace VMK
