/*
 * Runs an HTML dialog as a popup of one registered class whose procedure finds its HtmlDialog
 * through GWLP_USERDATA. create makes the window and attaches the view. doModal adds a GetMessage
 * loop that ends once endDialog sets m_ended, and handle passes each message through
 * preTranslateMessage before dispatch. Page events arrive from the view through the IHtmlViewHost
 * methods: external calls go to the method table and clicks to handlers by id. A completed
 * document is filled from the text and radio bindings.
 */
#include "HtmlDialog.h"

#include "RunJScript.h"
#include "WindowClass.h"

#include <DebugPrint.h>

namespace VMK {
namespace {

const wchar_t* const kWindowClass = L"MonovueHtmlDialog";

} // namespace

HtmlDialog::HtmlDialog(std::unique_ptr<IHtmlView> view, HWND parent, int width, int height)
    : m_view(std::move(view)), m_parent(parent), m_width(width), m_height(height)
{
}

HtmlDialog::~HtmlDialog()
{
    destroy();
}

bool HtmlDialog::create()
{
    // A second call while the window exists does nothing and succeeds.
    if (m_window)
        return true;
    if (!ensureWindowClass(kWindowClass, staticWindowProc)) {
        DebugPrint(L"[HtmlDialog::create] RegisterClassEx failed: %u\n", GetLastError());
        return false;
    }
    // Reset here so that a dialog created again after an earlier end runs its loop anew.
    m_ended = false;
    m_result = -1;
    // The window learns its object with WM_NCCREATE, so that every later message finds it.
    m_window = CreateWindowExW(0, kWindowClass, L"", WS_POPUP | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT,
                               CW_USEDEFAULT, m_width, m_height, m_parent, nullptr, GetModuleHandleW(nullptr), this);
    if (!m_window) {
        DebugPrint(L"[HtmlDialog::create] CreateWindowEx failed: %u\n", GetLastError());
        return false;
    }
    // Without a view, or when it cannot attach, the half-made window is destroyed so the next
    // create starts over.
    if (!m_view || !m_view->attach(m_window, this)) {
        DebugPrint(L"[HtmlDialog::create] the page view could not be attached\n");
        destroy();
        return false;
    }
    onInitDialog();
    return true;
}

INT_PTR HtmlDialog::doModal()
{
    if (!create())
        return -1;
    // A dialog that onInitDialog already ended neither shows nor enters the loop.
    if (!m_ended && showsOnStart() && showsOwnWindow())
        ShowWindow(m_window, SW_SHOW);
    MSG message{};
    while (!m_ended) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        // GetMessage answers 0 for WM_QUIT and removes it, so it is posted again for an outer
        // loop. A negative answer is an error and ends the loop with m_result unchanged.
        if (got == 0) {
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got < 0)
            break;
        handle(message);
    }
    // The window goes whether the loop ended through endDialog, WM_QUIT or an error.
    destroy();
    return m_result;
}

void HtmlDialog::pumpMessages()
{
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        handle(message);
    }
}

void HtmlDialog::handle(MSG& message)
{
    if (isOwnWindow(message.hwnd) && preTranslateMessage(&message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

bool HtmlDialog::isOwnWindow(HWND window) const
{
    // Child windows count too, so keys typed into the page's own windows reach
    // preTranslateMessage.
    return m_window && window && (window == m_window || IsChild(m_window, window));
}

void HtmlDialog::endDialog(INT_PTR result)
{
    m_result = result;
    m_ended = true;
    // The modal loop looks at the end after each message it retrieves; an end from inside a sent
    // message (one that GetMessage handles without returning) must not wait for the next one.
    if (m_window)
        PostMessageW(m_window, WM_NULL, 0, 0);
}

void HtmlDialog::destroy()
{
    if (!m_window)
        return;
    HWND window = m_window;
    // m_window is cleared only after DestroyWindow, so WM_DESTROY and the messages during
    // destruction still pass staticWindowProc's check.
    DestroyWindow(window);
    m_window = nullptr;
}

BOOL HtmlDialog::onInitDialog()
{
    return TRUE;
}

BOOL HtmlDialog::preTranslateMessage(MSG* message)
{
    // Only key-down of Enter and Esc is consumed; every other message is translated and
    // dispatched.
    if (message->message != WM_KEYDOWN)
        return FALSE;
    if (message->wParam == VK_RETURN) {
        onOK();
        return TRUE;
    }
    if (message->wParam == VK_ESCAPE) {
        onCancel();
        return TRUE;
    }
    return FALSE;
}

void HtmlDialog::onOK()
{
    // The fields are read before ending; updateData answering false, with no document, does not
    // stop the end.
    updateData(true);
    endDialog(IDOK);
}

void HtmlDialog::onCancel()
{
    endDialog(IDCANCEL);
}

LRESULT HtmlDialog::windowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            onOK();
            return 0;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            onCancel();
            return 0;
        }
        break;
    case WM_CLOSE:
        onCancel();
        return 0;
    case WM_WINDOWPOSCHANGING:
        // Clearing the show flag from every position change keeps the window hidden whichever call
        // asks to show it.
        if (!showsOwnWindow())
            reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_SHOWWINDOW;
        break;
    case WM_EXITSIZEMOVE:
    case WM_DPICHANGED:
        // Without a handler these fall through to DefWindowProcW.
        if (m_sentMessages) {
            m_sentMessages(m_window, message, wParam, lParam);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

LRESULT CALLBACK HtmlDialog::staticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_NCCREATE carries lpCreateParams, the this given to CreateWindowExW. Any message before it
    // finds zero user data and goes to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* dialog = reinterpret_cast<HtmlDialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // m_window is set only when CreateWindowExW returns, so the creation messages also go to
    // DefWindowProcW rather than windowProc.
    if (!dialog || dialog->m_window != window)
        return DefWindowProcW(window, message, wParam, lParam);
    return dialog->windowProc(message, wParam, lParam);
}

void HtmlDialog::navigate(const std::wstring& url)
{
    if (m_view)
        m_view->navigate(url);
}

void HtmlDialog::bindText(const std::wstring& elementId, std::wstring* text)
{
    m_textBindings[elementId] = text;
}

void HtmlDialog::bindRadio(const std::wstring& group, int* value)
{
    m_radioBindings[group] = value;
}

void HtmlDialog::onClick(const std::wstring& elementId, std::function<void(const std::wstring&)> handler)
{
    m_clickHandlers[elementId] = std::move(handler);
}

bool HtmlDialog::updateData(bool saveAndValidate)
{
    if (!m_view || !m_view->hasDocument())
        return false;
    // Each bound pointer is dereferenced here, so it must stay valid while the dialog can update.
    for (auto& [id, text] : m_textBindings) {
        if (saveAndValidate)
            m_view->getElementText(id, *text);
        else
            m_view->setElementText(id, *text);
    }
    for (auto& [group, value] : m_radioBindings) {
        if (saveAndValidate)
            m_view->getRadioIndex(group, *value);
        else
            m_view->setRadioIndex(group, *value);
    }
    return true;
}

bool HtmlDialog::runJs(const std::wstring& function, const std::list<std::wstring>& arguments)
{
    if (!m_view || !m_view->hasDocument())
        return false;
    // The list is copied into a vector for RunJScript.
    RunJScript(function, m_view.get(), std::vector<std::wstring>(arguments.begin(), arguments.end()));
    return true;
}

int HtmlDialog::setOpticalZoom(int percent)
{
    // Answers 0 without a view.
    return m_view ? m_view->setOpticalZoom(percent) : 0;
}

ExternalCallStatus HtmlDialog::onExternalCall(const std::wstring& method, const std::vector<ExternalValue>& arguments,
                                              ExternalValue& result)
{
    return m_external.invoke(method, arguments, result);
}

void HtmlDialog::onElementClick(const std::wstring& elementId)
{
    auto found = m_clickHandlers.find(elementId);
    // An unknown id or an empty handler does nothing.
    if (found != m_clickHandlers.end() && found->second)
        found->second(elementId);
}

bool HtmlDialog::onPageKey(MSG& message)
{
    // Keys the view catches inside the page take the modal loop's route; the answer is true only
    // when preTranslateMessage consumed the key.
    if (isOwnWindow(message.hwnd) && preTranslateMessage(&message))
        return true;
    TranslateMessage(&message);
    DispatchMessageW(&message);
    return false;
}

void HtmlDialog::onBeforeNavigate(const std::wstring&) {}

void HtmlDialog::onDocumentComplete(const std::wstring&)
{
    // Each completed document is filled from the fields, so every navigation shows their current
    // values.
    updateData(false);
}

} // namespace VMK
