/*
 * Hidden HtmlDialog whose BrowserPage view shows the monitor page in the browser and routes the
 * page script's external calls to a presenter. onInitDialog registers the window in the global
 * main-dialog slot, adds the external methods, creates the presenter, sends sent messages to it
 * and only then navigates. Key messages reach the presenter first in preTranslateMessage.
 * WM_COMMAND 3261 ends the dialog, and the destructor clears the global slot before deleting the
 * presenter.
 */
#include "MonitorPageDialog.h"

#include <ProgramWindows.h>
#include <presenter/CurrentProduct.h>

namespace browser {
namespace {

constexpr int kWidth = 1335;
constexpr int kHeight = 852;
// WM_COMMAND that ends the main dialog.
constexpr WORD kCommandEndDialog = 3261;

} // namespace

MonitorPageDialog::MonitorPageDialog(HWND parent, const std::wstring& pageFolder)
    : HtmlDialog(std::make_unique<BrowserPage>(pageFolder), parent, kWidth, kHeight), m_pageFolder(pageFolder)
{
    // The cast holds because the constructor passed a BrowserPage to the base, which keeps
    // ownership.
    m_page = static_cast<BrowserPage*>(view());
}

MonitorPageDialog::~MonitorPageDialog()
{
    // The slot is cleared only if it still names this window, so a dialog registered later keeps
    // its entry.
    if (VMK::g_mainDialogWindow.load() == hwnd())
        VMK::g_mainDialogWindow = nullptr;
    delete m_presenter;
}

BOOL MonitorPageDialog::onInitDialog()
{
    VMK::g_mainDialogWindow = hwnd();
    SetWindowTextW(hwnd(), L"TAVO Monovue");
    // The methods are added before the presenter exists. Each one checks m_presenter and answers
    // empty or false while there is none.
    addExternalMethods();
    m_presenter = VMK::createPresenter(this);
    setSentMessageHandler([this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        m_presenter->handleWindowMessage(window, message, wParam, lParam);
    });
    // Navigation comes last, so the page's first external calls find the presenter ready.
    navigate(m_pageFolder + L"\\" + kPage);
    return TRUE;
}

void MonitorPageDialog::addExternalMethods()
{
    using VMK::ExternalType;
    using VMK::ExternalValue;
    auto text = [](const ExternalValue& value) { return value.asText().c_str(); };
    externalMethods().add(L"getData", {ExternalType::BSTR}, ExternalType::BSTR, [this, text](const auto& arguments) {
        return ExternalValue::text(m_presenter ? m_presenter->getdata(text(arguments[0])) : std::wstring());
    });
    externalMethods().add(L"setData", {ExternalType::BSTR, ExternalType::BSTR}, ExternalType::BOOL,
                          [this, text](const auto& arguments) {
                              return ExternalValue::boolean(m_presenter &&
                                                            m_presenter->setData(text(arguments[0]), text(arguments[1])));
                          });
    externalMethods().add(L"call", {ExternalType::BSTR, ExternalType::BSTR}, ExternalType::BSTR,
                          [this, text](const auto& arguments) {
                              return ExternalValue::text(
                                  m_presenter ? m_presenter->call(text(arguments[0]), text(arguments[1])) : std::wstring());
                          });
    externalMethods().add(L"getCookie", {ExternalType::BSTR}, ExternalType::BSTR, [this, text](const auto& arguments) {
        return ExternalValue::text(m_presenter ? m_presenter->getCookie(text(arguments[0])) : std::wstring());
    });
    externalMethods().add(L"setCookie", {ExternalType::BSTR, ExternalType::BSTR}, ExternalType::none,
                          [this, text](const auto& arguments) {
                              if (m_presenter)
                                  m_presenter->setCookie(text(arguments[0]), text(arguments[1]));
                              return ExternalValue();
                          });
}

BOOL MonitorPageDialog::preTranslateMessage(MSG* message)
{
    // TRUE tells the caller the presenter consumed the message.
    if (m_presenter &&
        m_presenter->handleWindowMessage(message->hwnd, message->message, message->wParam, message->lParam))
        return TRUE;
    // Enter and Esc belong to the browser's page; the hidden dialog never ends by them.
    return FALSE;
}

LRESULT MonitorPageDialog::windowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The dialog ends with result 1. Every other message goes to the base dialog.
    if (message == WM_COMMAND && LOWORD(wParam) == kCommandEndDialog) {
        endDialog(1);
        return 0;
    }
    return HtmlDialog::windowProc(message, wParam, lParam);
}

} // namespace browser
