/*
 * Plays a browser page from memory. attach makes two nested child windows, and navigate stores the
 * address and posts a private message to the view window, so completion reaches the host later
 * from the dialog's message loop. Only after that message do the element, radio and function maps
 * answer the dialog. Every callFunction on a loaded page with script enabled is recorded, whether
 * the page had the function or not, so the owner can check afterwards which calls the program
 * made.
 */
#include "InProcessPage.h"

#include "WindowClass.h"

namespace VMK {
namespace {

// Registered once per process by ensureWindowClass and shared by every page.
const wchar_t* const kViewClass = L"MonovuePageView";
const wchar_t* const kSurfaceClass = L"MonovuePageSurface";
// Posted by navigate() to the view window: the document of the pending address has loaded.
constexpr UINT kNavigationComplete = WM_APP + 0x7A0;

} // namespace

InProcessPage::~InProcessPage()
{
    // The view is a child of the dialog's window, so destroying the dialog destroys it too; the
    // handle may already be dead when the page is deleted.
    if (m_view && IsWindow(m_view))
        DestroyWindow(m_view);
}

bool InProcessPage::attach(HWND dialog, IHtmlViewHost* host)
{
    // The surface class needs no procedure of its own: its only job is to be the innermost window.
    if (!ensureWindowClass(kViewClass, viewWindowProc) || !ensureWindowClass(kSurfaceClass, DefWindowProcW))
        return false;
    RECT client{};
    GetClientRect(dialog, &client);
    m_view = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom, dialog,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!m_view)
        return false;
    // Lets the static viewWindowProc find this page. Until this is set the procedure finds null
    // and ignores the completion message.
    SetWindowLongPtrW(m_view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_surface = CreateWindowExW(0, kSurfaceClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom,
                                m_view, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The host is set only after both windows exist, so a failed attach never reports to the
    // dialog.
    if (!m_surface)
        return false;
    m_host = host;
    return true;
}

void InProcessPage::navigate(const std::wstring& url)
{
    // The host hears of the navigation before the state changes, while the previous document still
    // counts as loaded.
    if (m_host)
        m_host->onBeforeNavigate(url);
    m_url = url;
    // Until the posted message is handled, page calls answer noDocument and element access fails.
    // Without a view nothing is posted, and the page never loads.
    m_loaded = false;
    if (m_view)
        PostMessageW(m_view, kNavigationComplete, 0, 0);
}

// Reads m_url when the message arrives. Example: navigate(a) then navigate(b) before the loop runs
// posts two messages, and both complete with b, so the host hears onDocumentComplete(b) twice.
void InProcessPage::completeNavigation()
{
    m_loaded = true;
    if (m_host)
        m_host->onDocumentComplete(m_url);
}

LRESULT CALLBACK InProcessPage::viewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kNavigationComplete) {
        if (auto* page = reinterpret_cast<InProcessPage*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            page->completeNavigation();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

PageCallResult InProcessPage::callFunction(const std::wstring& name, const std::vector<std::wstring>& arguments)
{
    PageCallResult result;
    // The default result is noDocument with code 0.
    if (!m_loaded)
        return result;
    // This check comes before the name lookup, so a page without script records no call at all.
    if (!m_scriptEnabled) {
        result.outcome = PageCallResult::Outcome::noScript;
        return result;
    }
    auto found = m_functions.find(name);
    // The call is recorded before the function runs, so a call the function makes in turn is
    // listed after it.
    m_calls.push_back(Call{name, arguments, found != m_functions.end()});
    if (found == m_functions.end()) {
        result.outcome = PageCallResult::Outcome::noFunction;
        return result;
    }
    result.outcome = PageCallResult::Outcome::invoked;
    // Copied first: the function may redefine itself.
    PageFunction function = found->second;
    // A name defined with an empty function still counts as invoked and answers S_OK.
    result.code = function ? function(arguments) : S_OK;
    return result;
}

int InProcessPage::setOpticalZoom(int percent)
{
    // Negative values are stored as given. Example: setOpticalZoom(150) answers 150, and a later
    // setOpticalZoom(0) answers 150 again.
    if (percent != 0)
        m_zoom = percent;
    return m_zoom;
}

bool InProcessPage::getElementText(const std::wstring& id, std::wstring& text)
{
    auto found = m_elements.find(id);
    // The owner may add elements at any time, but the dialog reaches them only once a document has
    // completed.
    if (!m_loaded || found == m_elements.end())
        return false;
    text = found->second;
    return true;
}

bool InProcessPage::setElementText(const std::wstring& id, const std::wstring& text)
{
    auto found = m_elements.find(id);
    if (!m_loaded || found == m_elements.end())
        return false;
    // Changes existing elements only; an unknown id never creates one.
    found->second = text;
    return true;
}

bool InProcessPage::getRadioIndex(const std::wstring& group, int& index)
{
    auto found = m_radios.find(group);
    if (!m_loaded || found == m_radios.end())
        return false;
    // The pair holds the button count first and the checked position second.
    index = found->second.second;
    return true;
}

bool InProcessPage::setRadioIndex(const std::wstring& group, int index)
{
    auto found = m_radios.find(group);
    // Example for a group of 3: index 2 checks the third button, while 3 or -5 checks none (-1).
    if (!m_loaded || found == m_radios.end())
        return false;
    // An index without a button checks none, as a browser does.
    found->second.second = index >= 0 && index < found->second.first ? index : -1;
    return true;
}

void InProcessPage::defineFunction(const std::wstring& name, PageFunction function)
{
    // Replaces a function of the same name. Because callFunction copies the function before
    // running it, a redefinition made during a call takes effect from the next call.
    m_functions[name] = std::move(function);
}

void InProcessPage::removeFunction(const std::wstring& name)
{
    // Later calls of this name answer noFunction and are recorded with defined false.
    m_functions.erase(name);
}

std::vector<std::vector<std::wstring>> InProcessPage::callsOf(const std::wstring& function) const
{
    // Keeps the call order. A call made while the function was missing stays out, even if the
    // function was defined afterwards.
    std::vector<std::vector<std::wstring>> found;
    for (const Call& call : m_calls) {
        if (call.function == function && call.defined)
            found.push_back(call.arguments);
    }
    return found;
}

void InProcessPage::addElement(const std::wstring& id, const std::wstring& text)
{
    // An existing id gets the new text.
    m_elements[id] = text;
}

void InProcessPage::addRadioGroup(const std::wstring& group, int count)
{
    // Adding a group again resets its count and unchecks it.
    m_radios[group] = {count, -1};
}

std::wstring InProcessPage::elementText(const std::wstring& id) const
{
    // Unlike getElementText, this ignores whether a document has loaded; an unknown id gives empty
    // text.
    auto found = m_elements.find(id);
    return found == m_elements.end() ? std::wstring() : found->second;
}

int InProcessPage::checkedRadio(const std::wstring& group) const
{
    auto found = m_radios.find(group);
    // Also ignores loading; an unknown group answers -1, the same as a group with nothing checked.
    return found == m_radios.end() ? -1 : found->second.second;
}

ExternalCallStatus InProcessPage::callExternal(const std::wstring& method, const std::vector<ExternalValue>& arguments,
                                               ExternalValue& result)
{
    if (!m_host)
        return ExternalCallStatus::unknownMethod;
    return m_host->onExternalCall(method, arguments, result);
}

void InProcessPage::click(const std::wstring& id)
{
    // Clicks on unknown ids are dropped. Clicks are not gated on a loaded document.
    if (m_host && m_elements.count(id))
        m_host->onElementClick(id);
}

} // namespace VMK
