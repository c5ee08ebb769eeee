/*
 * Runs the main dialog from start to close. onInitDialog reads the stored GuiSize, binds page
 * elements, navigates, then creates the presenter, hands it to the product and the hotkey editor,
 * sizes the window, applies the preferences and pushes the bound texts. Every message passes
 * through preTranslateMessage in a fixed order: hotkey capture first, then the presenter, then the
 * dialog's own filters, then HtmlDialog. WM_COMMAND ids from other parts of the program arrive in
 * relayCommand, which turns them into page scripts or JSON notices. The notices reach the page
 * through the presenter's update. Every sender returns early while m_presenter is still null.
 */
#include "CTintwellDlg.h"

#include "ProfileFiles.h"

#include "hotkeys/HotkeyNameTable.h"
#include "hotkeys/HotkeySaveTickets.h"
#include "hotkeys/HotkeySwitch.h"

#include "dialog/BrowserKeys.h"
#include "dialog/BrowserWindowFilter.h"
#include "dialog/WindowCentring.h"
#include "presenter/CurrentProduct.h"
#include "presenter/IZoomHelper.h"
#include "presenter/PageWindowBounds.h"
#include "presenter/PresenterTAVO.h"
#include "viewmodels/JsonHelper.h"

#include <CommercialDisplay.h>
#include <CurrentMode.h>
#include <DebugPrint.h>
#include <DisplayAdapterDriver.h>
#include <IDisplay.h>
#include <IDisplaySettings.h>
#include <IPlugin.h>
#include <LanguageCodes.h>
#include <ProductKey.h>
#include <ProgramVersion.h>
#include <ProgramWindows.h>
#include <RegistryKey.h>
#include <SystemInfo.h>
#include <WindowAlpha.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>

namespace VMK {
namespace {

// The id range relayCommand is asked about; any other WM_COMMAND id goes straight to HtmlDialog's
// handling.
constexpr WORD kFirstNotice = 3252;
constexpr WORD kLastNotice = 3268;
// A drag step longer than this is a jump of the cursor, not a drag.
constexpr LONG kLargestDragStep = 9999;
// Painted by eraseBackground in place of the page's m_background whenever IsCommercialDisplay(0)
// answers true.
constexpr COLORREF kCommercialBackground = RGB(3, 3, 9);
// Resource id in the program's own module; onInitDialog sets the loaded icon as both the big and
// the small window icon.
constexpr int kIconId = 128;

// The notice object to the page function "update_Data", through the presenter's job.
void sendToPage(PresenterTAVO& presenter, const JsonHelper& notice)
{
    // The notice is serialised whole, so the page receives one JSON object per call.
    std::wstring text;
    notice.toString(text);
    presenter.update(text);
}

} // namespace

// Returns the stored number as it is, with no check that it lies in 0 to 2; for example, an 8-byte
// REG_QWORD or a REG_SZ gives the fallback 1.
DWORD CTintwellDlg::readGuiSize()
{
    const RegistryKey key = RegistryKey::open(HKEY_CURRENT_USER, kProductKey, KEY_QUERY_VALUE);
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!key.valid() || !key.queryValue(L"GuiSize", type, data) || type != REG_DWORD || data.size() != sizeof(DWORD))
        return 1;
    DWORD value = 0;
    // Copied byte-wise out of the vector, so no aligned DWORD read is needed from the byte buffer.
    std::memcpy(&value, data.data(), sizeof(value));
    return value;
}

namespace {

// A whole decimal number; nullopt for an empty text or one that is not a number.
std::optional<long> longDecimal(const std::wstring& text)
{
    if (text.empty())
        return std::nullopt;
    wchar_t* end = nullptr;
    const long value = std::wcstol(text.c_str(), &end, 10);
    // end == start rejects text with no digits, such as "abc"; a non-null *end rejects trailing
    // text, so "85" gives 85 but "85%" gives nullopt.
    if (end == text.c_str() || *end != L'\0')
        return std::nullopt;
    return value;
}

// What the About page shows for a fact the PC does not tell.
std::wstring knownOrUnknown(std::wstring text)
{
    // An empty description or date becomes "unknown"; any other text passes through unchanged.
    return text.empty() ? L"unknown" : text;
}

} // namespace

CTintwellDlg::CTintwellDlg(std::unique_ptr<IHtmlView> view, HWND parent, std::wstring pageFile)
    : HtmlDialog(std::move(view), parent, kWidth, kHeight), m_pageFile(std::move(pageFile))
{
}

// The product's presenter is cleared before the delete, the reverse of setPresenter in
// onInitDialog.
CTintwellDlg::~CTintwellDlg()
{
    if (m_presenter) {
        if (IProduct* product = currentProduct())
            product->clearPresenter();
        delete m_presenter;
    }
    if (m_icon)
        DestroyIcon(m_icon);
}

BOOL CTintwellDlg::onInitDialog()
{
    DebugPrint(L"[CTintwellDlg::OnInitDialog]\n");
    // Cleared again on WM_CLOSE, and on WM_DESTROY only if it still holds this window.
    g_mainDialogWindow = hwnd();
    m_guiSize = static_cast<int>(readGuiSize());
    m_currentMode = ReadCurrentMode();

    addPageMethods();
    bindText(L"prod_version", &m_productVersion);
    bindText(L"sysinfo_model_name", &m_modelName);
    bindText(L"sysinfo_current_res", &m_currentResolution);
    bindText(L"sysinfo_os", &m_operatingSystem);
    bindText(L"sysinfo_language", &m_language);
    bindText(L"sysinfo_native_driver", &m_graphicsDriver);
    bindText(L"sysinfo_native_driver_date", &m_graphicsDriverDate);
    bindRadio(L"radio_resize_ui", &m_guiSize);
    // All three radios share one handler, which maps the clicked id to 0, 1 or 2 and stores it.
    for (const wchar_t* radio : {L"radio_resize_ui_small", L"radio_resize_ui_default", L"radio_resize_ui_large"})
        onClick(radio, [this](const std::wstring& id) { onGuiSizeClick(id); });
    SetWindowTextW(hwnd(), L"TAVO Monovue");
    view()->setRegisterAsDropTarget(false);

    // When the page file is missing, this call may already show the window.
    navigateToPage();

    SetWindowLongW(hwnd(), GWL_STYLE, GetWindowLongW(hwnd(), GWL_STYLE) | WS_MINIMIZEBOX);
    SetWindowPos(hwnd(), nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconId));
    if (m_icon) {
        SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
        SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
    }

    // Set before readSystemTexts, whose updateData(false) pushes this and the other bound texts to
    // the page.
    m_productVersion = ProgramVersionText(currentStorage());

    // From here on m_presenter is non-null; the message handler below uses it unchecked, so it can
    // only be installed after this line.
    m_presenter = createPresenter(this);
    if (IProduct* product = currentProduct())
        product->setPresenter(static_cast<IPresenter*>(m_presenter));
    setSentMessageHandler([this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        m_presenter->handleWindowMessage(window, message, wParam, lParam);
    });
    IProduct* product = currentProduct();
    // The editor gets null when there is no product or when the plug-in is not an IDisplay.
    m_hotkeyEditor.attach(m_presenter,
                          product ? dynamic_cast<IDisplay*>(product->getPlugin(kDisplaysPluginId)) : nullptr);
    m_hotkeyEditor.load();

    // Sized again now that the presenter exists, so the zoom helper is applied.
    resizeUi(kWidth, kHeight);
    applyTransparency();
    applyAlwaysOnTop();
    // WS_EX_APPWINDOW gives the window its own taskbar button.
    SetWindowLongW(hwnd(), GWL_EXSTYLE, GetWindowLongW(hwnd(), GWL_EXSTYLE) | WS_EX_APPWINDOW);

    readSystemTexts();
    return TRUE;
}

void CTintwellDlg::navigateToPage()
{
    // The file is opened only to test that it can be read, then closed; navigation happens either
    // way.
    HANDLE file = CreateFileW(m_pageFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DebugPrint(L"Failed to open file: %s", m_pageFile.c_str());
        // No page will ever show the dialog: show it, so the user sees what went wrong.
        m_visible = true;
    } else {
        CloseHandle(file);
    }
    navigate(m_pageFile);
    if (m_visible && hwnd())
        ShowWindow(hwnd(), SW_SHOW);
}

void CTintwellDlg::readSystemTexts()
{
    // Not through WMI: its video controllers can start a graphics runtime in the program (Wine's
    // does, through DXGI: a renderer thread per core and some 90 MB), which stays until it ends.
    const GraphicsDriverTexts driver = FirstGraphicsDriverTexts();
    m_graphicsDriver = knownOrUnknown(driver.description);
    m_graphicsDriverDate = knownOrUnknown(driver.date);
    m_operatingSystem = GetOsName();
    m_language = GetUserLanguageCode();
    updateData(false);
}

// The unzoomed size is stored, then scaled and bounded again, because the zoom can push an allowed
// size past the desktop. For example, 1335 x 852 scaled by 1.5 becomes about 2002 x 1278, which
// the second pageWindowSize call bounds once more.
void CTintwellDlg::resizeUi(long long width, long long height)
{
    // A page may ask for any size; the window takes no more than the desktop holds.
    const SIZE asked = pageWindowSize(width, height);
    m_requestedWidth = asked.cx;
    m_requestedHeight = asked.cy;
    DebugPrint(L"jsResizeUI %lld %lld\n", width, height);
    int scaledWidth = asked.cx;
    int scaledHeight = asked.cy;
    // With no presenter or no zoom helper, the size is used as asked, and the second bound changes
    // nothing.
    IZoomHelper* zoom = m_presenter ? m_presenter->getZoomHelper() : nullptr;
    if (zoom)
        zoom->scaleSize(scaledWidth, scaledHeight);
    const SIZE kept = pageWindowSize(scaledWidth, scaledHeight);
    SetWindowPos(hwnd(), nullptr, 0, 0, kept.cx, kept.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CTintwellDlg::applyTransparency()
{
    if (!m_presenter)
        return;
    // For example, "200" gives SetWindowAlpha(200), while "" or "abc" leaves the alpha as it was.
    if (const auto alpha = longDecimal(m_presenter->getdata(L"preferences.native_transparency")))
        SetWindowAlpha(hwnd(), static_cast<int>(*alpha));
}

void CTintwellDlg::applyAlwaysOnTop()
{
    if (!m_presenter)
        return;
    // Any non-zero number, "-1" included, makes the window topmost; "0" removes topmost.
    if (const auto onTop = longDecimal(m_presenter->getdata(L"preferences.native_always_on_top")))
        SetWindowPos(hwnd(), *onTop != 0 ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CTintwellDlg::bringForward()
{
    DebugPrint(L"ShowWindow SW_RESTORE\n");
    // Set even when the page is in a browser's window, so WM_WINDOWPOSCHANGING stops stripping
    // SWP_SHOWWINDOW.
    m_visible = true;
    // A page in a browser's window comes forward there (AnnouncePageView).
    if (!showsOwnWindow())
        return;
    // SW_RESTORE brings the window back from minimised, and SW_SHOW makes it visible when it was
    // never shown.
    ShowWindow(hwnd(), SW_RESTORE);
    ShowWindow(hwnd(), SW_SHOW);
    SetForegroundWindow(hwnd());
}

void CTintwellDlg::showUi()
{
    DebugPrint(L"ShowUI.  Visible: %d\n", m_visible ? 1 : 0);
    // Only the first call shows the window, and only that first showing centres it.
    if (m_visible)
        return;
    m_visible = true;
    if (m_centreOnFirstShow) {
        m_centreOnFirstShow = false;
        CentreOnOwnerOrScreen(hwnd());
    }
    ShowWindow(hwnd(), SW_SHOW);
}

// An unknown id leaves m_guiSize as it was but still writes it. The value is only stored here; the
// window is not resized.
void CTintwellDlg::onGuiSizeClick(const std::wstring& elementId)
{
    if (elementId == L"radio_resize_ui_small")
        m_guiSize = 0;
    else if (elementId == L"radio_resize_ui_default")
        m_guiSize = 1;
    else if (elementId == L"radio_resize_ui_large")
        m_guiSize = 2;
    const DWORD value = static_cast<DWORD>(m_guiSize);
    const RegistryKey key = RegistryKey::create(HKEY_CURRENT_USER, kProductKey, KEY_SET_VALUE);
    if (key.valid())
        key.setValue(L"GuiSize", REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

// The filter is removed before the base class navigates, and the page's drag area is emptied.
void CTintwellDlg::onBeforeNavigate(const std::wstring& url)
{
    RemoveBrowserWindowFilter(hwnd());
    HtmlDialog::onBeforeNavigate(url);
    if (m_presenter)
        m_presenter->call(L"this.set_dragdrop_area", L"0,0,0,0");
}

// The DPI zoom is reset before the base handler runs. The filter is installed once the document
// exists, and the page then receives the window handle as a decimal string.
void CTintwellDlg::onDocumentComplete(const std::wstring& url)
{
    if (m_presenter) {
        if (IZoomHelper* zoom = m_presenter->getZoomHelper())
            zoom->setDpiZoom(0);
    }
    HtmlDialog::onDocumentComplete(url);
    InstallBrowserWindowFilter(hwnd());
    if (m_presenter) {
        wchar_t window[16] = {};
        std::swprintf(window, std::size(window), L"%u",
                      static_cast<unsigned>(reinterpret_cast<UINT_PTR>(hwnd())));
        m_presenter->call(L"this.hook_dragdrop_handler", window);
    }
}

// Returning TRUE swallows the message. The order matters: keys captured for a hotkey must reach
// neither the presenter nor the page.
BOOL CTintwellDlg::preTranslateMessage(MSG* message)
{
    if (!message) {
        DebugPrint(L"[CTintwellDlg::PreTranslateMessage] Message is NULL\n");
        return TRUE;
    }
    if (captureKey(*message))
        return TRUE;
    if (m_presenter &&
        m_presenter->handleWindowMessage(message->hwnd, message->message, message->wParam, message->lParam))
        return TRUE;
    switch (message->message) {
    case WM_CLOSE:
        // Ends the dialog with 1, and still lets the base class see WM_CLOSE.
        g_mainDialogWindow = nullptr;
        endDialog(1);
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        switch (message->wParam) {
        case VK_RETURN:
            // Enter never ends the dialog; it stays the page's (a focused button's activation).
            return FALSE;
        // Backspace is always swallowed here, even after captureKey let it through during a
        // capture.
        case VK_BACK:
            return TRUE;
        default:
            if (IsBrowserOrZoomKey(message->wParam))
                return TRUE;
            break;
        }
        break;
    case WM_COMMAND: {
        const WORD id = LOWORD(message->wParam);
        // Ids in the range that relayCommand answers false for (3257, 3260) also fall through to
        // the base handling.
        if (id >= kFirstNotice && id <= kLastNotice && relayCommand(id, message->lParam))
            return TRUE;
        break;
    }
    case WM_GESTURE:
    case WM_GESTURENOTIFY:
    case WM_TOUCH:
        // Touch and gesture messages become WM_NULL, so once dispatched they do nothing.
        message->message = WM_NULL;
        return FALSE;
    case WM_MOUSEMOVE:
        // While dragging, each move is consumed and moves the window by the cursor's change.
        if (m_dragging) {
            dragStep();
            return TRUE;
        }
        break;
    case WM_LBUTTONUP:
        if (m_dragging) {
            m_dragging = false;
            ReleaseCapture();
        }
        break;
    case WM_MOUSEWHEEL:
        // MK_CONTROL in the low word means Ctrl is held; the wheel message is dropped so the page
        // cannot zoom.
        if (LOWORD(message->wParam) & MK_CONTROL)
            return TRUE;
        break;
    case WM_DPICHANGED:
        OutputDebugStringW(L"[CTintwellDlg]WM_DPICHANGED\n");
        break;
    default:
        break;
    }
    return HtmlDialog::preTranslateMessage(message);
}

// For example, a last cursor of (100,100) and a cursor of (110,95) move the window by +10 and -5.
// A jump larger than 9999 on either axis moves nothing, but the new point is kept, so the next
// step measures from it.
void CTintwellDlg::dragStep()
{
    POINT cursor{};
    GetCursorPos(&cursor);
    const LONG dx = cursor.x - m_lastCursor.x;
    const LONG dy = cursor.y - m_lastCursor.y;
    if (std::labs(dx) <= kLargestDragStep && std::labs(dy) <= kLargestDragStep) {
        RECT rect{};
        GetWindowRect(hwnd(), &rect);
        SetWindowPos(hwnd(), nullptr, rect.left + dx, rect.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    m_lastCursor = cursor;
}

// Bit 30 of lParam is the previous key state, so an auto-repeated key-down reaches the editor as a
// repeat.
bool CTintwellDlg::captureKey(const MSG& message)
{
    if (!m_capturingKeys)
        return false;
    const int key = static_cast<int>(message.wParam);
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // These keep working the page: leaving the field, pressing its buttons.
        if (key == VK_BACK || key == VK_TAB || key == VK_RETURN || key == VK_SPACE)
            return false;
        m_hotkeyEditor.onKeyDown(key, (message.lParam & (LPARAM{1} << 30)) != 0);
        return true;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // On key-up only Tab passes to the page; Backspace, Enter and Space releases still go to
        // the editor.
        if (key == VK_TAB)
            return false;
        m_hotkeyEditor.onKeyUp(key);
        return true;
    default:
        return false;
    }
}

// settings is null without a product or when the plug-in is not an IDisplaySettings; the capture
// state still changes and is still reported. Id 3268 arrives here and does nothing.
void CTintwellDlg::hotkeyCommand(WORD id, LPARAM lParam)
{
    IProduct* product = currentProduct();
    auto* settings = product ? dynamic_cast<IDisplaySettings*>(product->getPlugin(kDisplaysPluginId)) : nullptr;
    switch (id) {
    case 3264:
        m_capturingKeys = true;
        // No hotkey may fire while the user presses combinations for one.
        if (settings)
            settings->setHotkeysEnabled(false);
        sendCaptureState();
        break;
    case 3265:
        m_capturingKeys = false;
        // Back to the user's own switch, which may well be off.
        if (settings)
            settings->setHotkeysEnabled(ReadHotkeySwitch());
        sendCaptureState();
        break;
    case 3266:
        // lParam is used as an index only if HotkeyNameTable::featureOf accepts it.
        if (HotkeyNameTable::featureOf(static_cast<int>(lParam)))
            m_hotkeyEditor.focus(static_cast<int>(lParam));
        break;
    case 3267:
        // The lParam is only a ticket: any process may post this id.
        if (const auto names = HotkeySaveTickets::instance().take(lParam))
            m_hotkeyEditor.save(*names);
        else
            DebugPrint(L"A hotkey save without a waiting ticket was dropped\n");
        break;
    default:
        break;
    }
}

// Sends "supported":"1" always, and "value" "1" or "0" by m_capturingKeys.
void CTintwellDlg::sendCaptureState()
{
    if (!m_presenter)
        return;
    JsonHelper json(L"hotkey.on");
    json.AddValue(L"supported", L"1");
    json.AddValue(L"value", m_capturingKeys ? L"1" : L"0");
    sendToPage(*m_presenter, json);
}

// Every id answers true except 3257 and 3260, which are left to HtmlDialog.
bool CTintwellDlg::relayCommand(WORD id, LPARAM lParam)
{
    switch (id) {
    case 3252:
        DebugPrint(L"[CTintwellDlg::RefreshGui]\n");
        runJs(L"vmk_refresh", {});
        return true;
    case 3253:
        DebugPrint(L"[CTintwellDlg::ReloadPage]\n");
        runJs(L"vmk_init", {});
        return true;
    case 3254:
        sendNotice(L"evt.disp_config_changed");
        return true;
    case 3255:
        sendNotice(L"ddc.vcp170");
        return true;
    case 3256:
        navigateToPage();
        return true;
    case 3257:
    case 3260:
        return false;
    case 3258:
        runJs(L"vmk_reload_data", {});
        return true;
    case 3259:
        // Any process may post this id, and its lParam is only a number: it is never taken for
        // an object. Page calls from other threads go through the presenter's jobs instead.
        return true;
    case 3261:
        endDialog(1);
        return true;
    case 3263:
        sendNotice(L"hotkey.combos");
        return true;
    case 3264:
    case 3265:
    case 3266:
    case 3267:
    case 3268:
        hotkeyCommand(id, lParam);
        return true;
    default:
        // 3262: nothing to do.
        return true;
    }
}

void CTintwellDlg::sendNotice(const wchar_t* name)
{
    if (!m_presenter)
        return;
    JsonHelper json(name);
    json.AddValue(L"value", L"no value");
    sendToPage(*m_presenter, json);
}

// The refusal is logged even when there is no presenter to tell.
void CTintwellDlg::tellRefused(const std::wstring& setting, const std::wstring& value, const std::wstring& reason)
{
    DebugPrint(L"[CTintwellDlg] %ls refused: %ls\n", setting.c_str(), reason.c_str());
    if (!m_presenter)
        return;
    JsonHelper json(L"evt.value_refused");
    json.AddValue(L"setting", setting);
    json.AddValue(L"value", value);
    json.AddValue(L"reason", reason);
    sendToPage(*m_presenter, json);
}

// "reason" appears only on failure: kModeFullError gives "no_room", and any other error gives
// "not_stored".
void CTintwellDlg::sendProfileSaveNotice(const wchar_t* name, const std::wstring& names, const SaveAnswer& answer)
{
    if (!m_presenter)
        return;
    JsonHelper json(name);
    json.AddValue(L"result", answer.isWritten() ? L"done" : L"failed");
    json.AddValue(L"file", names);
    if (!answer.isWritten())
        json.AddValue(L"reason", answer.error == ColorProfile::kModeFullError ? L"no_room" : L"not_stored");
    sendToPage(*m_presenter, json);
}

// Any Result other than done, cancelled or nothing reports "failed". The skipped and refused
// counts are added whenever they are non-zero, whatever the result.
void CTintwellDlg::sendProfileFileNotice(const wchar_t* name, const ProfileFileOutcome& outcome)
{
    using Result = ProfileFileOutcome::Result;
    if (!m_presenter)
        return;
    JsonHelper json(name);
    // A cancel is told too: the page says so in place of the outcome of an earlier export.
    json.AddValue(L"result", outcome.result == Result::done        ? L"done"
                             : outcome.result == Result::cancelled ? L"cancelled"
                             : outcome.result == Result::nothing   ? L"nothing"
                                                                   : L"failed");
    if (outcome.result != Result::cancelled)
        json.AddValue(L"file", outcome.path);
    const ColorProfile::ImportCounts& counts = outcome.counts;
    // The checks run in order. For example, a profile file with refused 0 and skipped 3 gives
    // "no_room" together with "skipped":3.
    if (outcome.result == Result::nothing) {
        // The page names the true reason: the file's kind, the store, or the caps.
        json.AddValue(L"reason", !counts.profileFile ? L"not_profile_file"
                                 : counts.refused     ? L"not_stored"
                                 : counts.skipped     ? L"no_room"
                                                      : L"no_profiles");
    }
    if (counts.skipped)
        json.addInt(L"skipped", static_cast<int>(counts.skipped));
    if (counts.refused)
        json.addInt(L"refused", static_cast<int>(counts.refused));
    sendToPage(*m_presenter, json);
}

// While m_visible is false, SWP_SHOWWINDOW is stripped from every position change, so nothing
// shows the window before the page or the user asks.
LRESULT CTintwellDlg::windowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_WINDOWPOSCHANGING: {
        DebugPrint(L"OnWindowPosChanging m_visible=%d\n", m_visible ? 1 : 0);
        auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!m_visible && position)
            position->flags &= ~SWP_SHOWWINDOW;
        break;
    }
    case WM_ACTIVATE: {
        const WORD state = LOWORD(wParam);
        DebugPrint(L"OnActivate %d 0x%x %d Current Mode: %d\n", state,
                   static_cast<unsigned>(lParam), HIWORD(wParam) != 0 ? 1 : 0,
                   static_cast<int>(m_currentMode));
        DebugPrint(state == WA_INACTIVE ? L"WA_INACTIVE\n" : (state == WA_ACTIVE ? L"WA_ACTIVE\n" : L"WA_CLICKACTIVE\n"));
        break;
    }
    case WM_ERASEBKGND:
        eraseBackground(reinterpret_cast<HDC>(wParam));
        // Returns 1 (erased) without calling the base class, so only eraseBackground paints the
        // background.
        return 1;
    case WM_DESTROY: {
        // The page's window goes with the dialog; a later window of the same handle starts clean.
        RemoveBrowserWindowFilter(hwnd());
        HWND self = hwnd();
        // compare_exchange clears the global only if it still names this window, so a newer
        // dialog's handle survives.
        g_mainDialogWindow.compare_exchange_strong(self, nullptr);
        break;
    }
    default:
        break;
    }
    return HtmlDialog::windowProc(message, wParam, lParam);
}

// A brush is created for each erase and deleted right after the fill.
void CTintwellDlg::eraseBackground(HDC dc)
{
    RECT client{};
    GetClientRect(hwnd(), &client);
    HBRUSH brush = CreateSolidBrush(IsCommercialDisplay(0) ? kCommercialBackground : m_background);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
}

} // namespace VMK
