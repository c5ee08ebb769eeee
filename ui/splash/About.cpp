/*
 * Runs the splash as an HTML dialog: onInitDialog fills the bound product texts, loads the page,
 * makes the presenter and starts the end timer, and the page drives the window through the methods
 * addPageMethods registers. The window stays hidden until the page calls jsShowUI, because
 * windowProc strips SWP_SHOWWINDOW while m_shown is false. Ending goes through the message queue:
 * the timer posts a WM_COMMAND that preTranslateMessage turns into endDialog. m_presenter is null
 * until onInitDialog makes it, so every page method and resizeUi checks it first.
 */
#include "About.h"

#include "dialog/BrowserKeys.h"
#include "dialog/BrowserWindowFilter.h"
#include "dialog/WindowCentring.h"
#include "presenter/CurrentProduct.h"
#include "presenter/IZoomHelper.h"
#include "presenter/PageWindowBounds.h"
#include "presenter/PresenterTAVO.h"

#include <BrandDisplays.h>
#include <ColorUtilityServices.h>
#include <DebugPrint.h>
#include <ProgramVersion.h>
#include <IDisplay.h>
#include <LanguageCodes.h>
#include <SourceDataFile.h>

namespace VMK {
namespace {

using Arguments = std::vector<ExternalValue>;

// Returned by page methods whose result type is none.
const ExternalValue kNothing;

// Empty when there is no current storage.
std::wstring machineText(const wchar_t* name)
{
    std::wstring text;
    if (IStorage* storage = currentStorage())
        storage->getString(IStorage::kMachineScope, name, text);
    return text;
}

// The panel id is 8-bit text in the system's code page.
std::wstring panelIdText()
{
    const std::string panelId = SourceDataFile::loadedPanelId();
    if (panelId.empty())
        return std::wstring();
    // The first call, with no buffer, measures the result in UTF-16 units; a failed conversion
    // gives length 0 and so an empty text.
    const int length = MultiByteToWideChar(CP_ACP, 0, panelId.data(), static_cast<int>(panelId.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_ACP, 0, panelId.data(), static_cast<int>(panelId.size()), text.data(), length);
    return text;
}

} // namespace

About::About(std::unique_ptr<IHtmlView> view, HWND parent, std::wstring pageFile)
    : HtmlDialog(std::move(view), parent, kWidth, kHeight), m_pageFile(std::move(pageFile))
{
}

About::~About()
{
    // The presenter is a raw owned pointer; deleting it while still null does nothing.
    delete m_presenter;
}

BOOL About::onInitDialog()
{
    addPageMethods();
    bindText(L"prod_name", &m_productName);
    bindText(L"prod_version", &m_productVersion);
    bindText(L"prod_type", &m_productType);
    bindText(L"prod_build", &m_productBuild);
    // The bound strings are filled here, before navigate loads the page.
    readProductTexts();

    navigate(m_pageFile);

    auto* preferences = currentPlugin<IPreference>(kPreferencePluginId);
    // Made topmost only when the preference plug-in exists and asks for it; the flags keep
    // position and size.
    if (preferences && preferences->getAlwaysOnTop() && IsWindow(hwnd()))
        SetWindowPos(hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    view()->setRegisterAsDropTarget(false);
    // The first size is the unzoomed 500 by 350, since the presenter and its zoom helper do not
    // exist yet; resizeUi below applies the zoom once they do.
    SetWindowPos(hwnd(), nullptr, 0, 0, m_requestedWidth, m_requestedHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    m_presenter = createPresenter(this);
    // Windows sends the end of a move and a new DPI: the zoom follows a monitor of another scale.
    setSentMessageHandler([this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // m_presenter was set on the line before, so the handler never sees it null.
        m_presenter->handleWindowMessage(window, message, wParam, lParam);
    });
    resizeUi(m_requestedWidth, m_requestedHeight);

    // The timer starts whether or not the page ever shows the window, so an unshown splash still
    // ends after 4500 ms.
    SetTimer(hwnd(), kEndTimer, kEndAfterMs, &About::endTimerProc);
    return TRUE;
}

void About::readProductTexts()
{
    m_productName = L"TAVO Monovue";
    m_productVersion = ProgramVersionText(currentStorage());
    m_productBuild = machineText(L"BUILD_INFO");
    if (m_productBuild.empty())
        m_productBuild = L"unknown";
    // Without a panel id the parenthesis would stand empty.
    const std::wstring panelId = panelIdText();
    // A panel id of "X1" gives " (Panel ID: X1)".
    m_productType = panelId.empty() ? std::wstring() : L" (Panel ID: " + panelId + L")";
}

void CALLBACK About::endTimerProc(HWND window, UINT, UINT_PTR, DWORD)
{
    // Ending is posted rather than done inside the timer callback; preTranslateMessage catches
    // this command and ends the dialog.
    PostMessageW(window, WM_COMMAND, kEndTimer, 0);
}

void About::addPageMethods()
{
    using T = ExternalType;
    ExternalMethodTable& methods = externalMethods();
    // Answers 0 when the display plug-in is missing, since the record list stays empty.
    methods.add(L"jsSupportedDisplay", {}, T::I4, [](const Arguments&) {
        std::list<DisplayInfo> records;
        if (auto* displays = currentPlugin<IDisplay>(kDisplaysPluginId))
            displays->getActiveDisplayInfos(records);
        return ExternalValue::number(CountBrandDisplays(records));
    });
    methods.add(L"jsShowUI", {}, T::none, [this](const Arguments&) {
        showUi();
        return kNothing;
    });
    methods.add(L"jsResizeUI", {T::UI4, T::UI4}, T::none, [this](const Arguments& arguments) {
        // The first argument is the width and the second the height, both before the DPI zoom.
        resizeUi(static_cast<long long>(arguments[0].asNumber()), static_cast<long long>(arguments[1].asNumber()));
        return kNothing;
    });
    methods.add(L"jsGetLangCode", {}, T::BSTR, [](const Arguments&) { return ExternalValue::text(GetUiLanguageCode()); });
    methods.add(L"getData", {T::BSTR}, T::BSTR, [this](const Arguments& arguments) {
        // Without a presenter the page gets empty text, and setData below answers false.
        return ExternalValue::text(m_presenter ? m_presenter->getdata(arguments[0].asText().c_str()) : std::wstring());
    });
    methods.add(L"setData", {T::BSTR, T::BSTR}, T::BOOL, [this](const Arguments& arguments) {
        return ExternalValue::boolean(m_presenter &&
                                      m_presenter->setData(arguments[0].asText().c_str(), arguments[1].asText().c_str()));
    });
    methods.add(L"call", {T::BSTR, T::BSTR}, T::BSTR, [this](const Arguments& arguments) {
        return ExternalValue::text(m_presenter ? m_presenter->call(arguments[0].asText().c_str(), arguments[1].asText().c_str())
                                               : std::wstring());
    });
}

void About::showUi()
{
    // Set before ShowWindow so that WM_WINDOWPOSCHANGING lets SWP_SHOWWINDOW through this time.
    m_shown = true;
    ShowWindow(hwnd(), SW_SHOW);
    CentreOnOwnerOrScreen(hwnd());
}

void About::resizeUi(long long width, long long height)
{
    // A page may ask for any size; the window takes no more than the desktop holds.
    const SIZE asked = pageWindowSize(width, height);
    // The unzoomed size is kept so that onInitDialog's first resize and later ones start from the
    // page's numbers.
    m_requestedWidth = asked.cx;
    m_requestedHeight = asked.cy;
    int scaledWidth = asked.cx;
    int scaledHeight = asked.cy;
    IZoomHelper* zoom = m_presenter ? m_presenter->getZoomHelper() : nullptr;
    if (zoom)
        zoom->scaleSize(scaledWidth, scaledHeight);
    // Bounded a second time because the zoom can enlarge it: 800 by 600 scaled to 1200 by 900 is
    // again limited to the desktop.
    const SIZE kept = pageWindowSize(scaledWidth, scaledHeight);
    SetWindowPos(hwnd(), nullptr, 0, 0, kept.cx, kept.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void About::onBeforeNavigate(const std::wstring& url)
{
    // The browser window filter is taken off for the navigation and put back in
    // onDocumentComplete.
    RemoveBrowserWindowFilter(hwnd());
    HtmlDialog::onBeforeNavigate(url);
}

void About::onDocumentComplete(const std::wstring& url)
{
    if (m_presenter) {
        // Each completed page has its zoom set through setDpiZoom(0) before the base class handles
        // it.
        if (IZoomHelper* zoom = m_presenter->getZoomHelper())
            zoom->setDpiZoom(0);
    }
    HtmlDialog::onDocumentComplete(url);
    InstallBrowserWindowFilter(hwnd());
}

BOOL About::preTranslateMessage(MSG* message)
{
    // The presenter sees every message first; a handled one goes no further.
    if (m_presenter &&
        m_presenter->handleWindowMessage(message->hwnd, message->message, message->wParam, message->lParam))
        return TRUE;
    switch (message->message) {
    case WM_KEYDOWN:
        if (IsBrowserOrZoomKey(message->wParam))
            return TRUE;
        break;
    case WM_COMMAND:
        if (message->wParam == kEndTimer) {
            // Killed first so that the one-shot end cannot fire again while the dialog closes.
            KillTimer(hwnd(), kEndTimer);
            endDialog(1);
            return TRUE;
        }
        break;
    case WM_GESTURE:
        // Turned into WM_NULL and passed on unhandled, so it is dispatched but does nothing.
        message->message = WM_NULL;
        return FALSE;
    case WM_MOUSEWHEEL:
        // Ctrl with the wheel is swallowed; LOWORD of wParam carries the key state.
        if (LOWORD(message->wParam) & MK_CONTROL)
            return TRUE;
        break;
    default:
        break;
    }
    return HtmlDialog::preTranslateMessage(message);
}

LRESULT About::windowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_WINDOWPOSCHANGING: {
        // Hidden until the page shows it.
        auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!m_shown && position)
            position->flags &= ~SWP_SHOWWINDOW;
        break;
    }
    case WM_DESTROY:
        // The filter also goes when the window is destroyed, whatever page state it ended in.
        RemoveBrowserWindowFilter(hwnd());
        break;
    default:
        break;
    }
    return HtmlDialog::windowProc(message, wParam, lParam);
}

} // namespace VMK
