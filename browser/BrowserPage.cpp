#include "BrowserPage.h"

#include "PageKeyMessage.h"
#include "PageWindowChain.h"

#include "server/ExternalCallCodec.h"
#include "server/RandomToken.h"
#include "server/RequestCheck.h"

#include <DebugPrint.h>
#include <IconFiles.h>
#include <PathComponent.h>
#include <dialog/WindowClass.h>
#include <presenter/CurrentProduct.h>

#include <cwctype>
#include <iterator>
#include <utility>

namespace browser {
namespace {

const wchar_t* const kWindowClass = L"MonovueBrowserPage";
// Posted by server threads: page script waits for an answer, or a page connected.
constexpr UINT kPageWork = WM_APP + 0x7A1;
// Posted after an answer was entered into a file dialog: still open, the dialog refused it.
constexpr UINT kFileDialogCheck = WM_APP + 0x7A2;
// The page went away: the dialog closes when this timer fires first.
constexpr UINT_PTR kPageGoneTimer = 0x7A3;
// The page was handed to the browser and has not connected yet.
constexpr UINT_PTR kConnectTimer = 0x7A4;
// A look for the browser's window that shows the page.
constexpr UINT_PTR kFindWindowTimer = 0x7A5;
constexpr UINT kFindWindowStepMs = 50;
const wchar_t* const kProductName = L"TAVO Monovue";
// What our script calls with the person's answer to a file dialog.
const wchar_t* const kAnswerFileDialog = L"monovue.answerFileDialog";
// The program's pages are small; anything larger is not one of them.
constexpr LONGLONG kLargestFile = 16 * 1024 * 1024;

bool startsWithNoCase(const std::wstring& text, const std::wstring& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::towlower(text[i]) != std::towlower(prefix[i]))
            return false;
    }
    return true;
}

// The file at `path` read whole; nothing for a folder, a missing file or one too large to be ours.
std::optional<std::string> readWholeFile(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::optional<std::string> content;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file, &size) && size.QuadPart <= kLargestFile) {
        std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
        DWORD read = 0;
        if (bytes.empty() || (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                              read == bytes.size()))
            content = std::move(bytes);
    }
    CloseHandle(file);
    return content;
}

struct TitleSearch {
    const std::wstring* mark;
    HWND found;
};

BOOL CALLBACK findTitled(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<TitleSearch*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() || !IsWindowVisible(window))
        return TRUE;
    wchar_t title[512] = {};
    GetWindowTextW(window, title, static_cast<int>(std::size(title)));
    if (std::wstring(title).find(*search->mark) == std::wstring::npos)
        return TRUE;
    search->found = window;
    return FALSE;
}

// A visible top-level window of another program whose title holds `mark`; null when none does.
HWND windowTitledWith(const std::wstring& mark)
{
    TitleSearch search{&mark, nullptr};
    EnumWindows(findTitled, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct OwnedBoxes {
    HWND owner;
    std::vector<HWND> found;
};

BOOL CALLBACK findOwnedBox(HWND window, LPARAM context)
{
    auto* boxes = reinterpret_cast<OwnedBoxes*>(context);
    wchar_t name[16] = {};
    if (GetWindow(window, GW_OWNER) == boxes->owner && GetClassNameW(window, name, 16) && std::wstring(name) == L"#32770" &&
        !FileDialogRelay::isFileDialog(window))
        boxes->found.push_back(window);
    return TRUE;
}

// Answers OK to the message boxes of this thread that `owner` owns.
void closeBoxesOwnedBy(HWND owner)
{
    OwnedBoxes boxes{owner, {}};
    EnumThreadWindows(GetCurrentThreadId(), findOwnedBox, reinterpret_cast<LPARAM>(&boxes));
    for (HWND box : boxes.found)
        PostMessageW(box, WM_COMMAND, IDOK, 0);
}

} // namespace

BrowserPage::BrowserPage(std::wstring pageFolder) : m_folder(std::move(pageFolder))
{
}

BrowserPage::~BrowserPage()
{
    // The dialog is going: page script's calls are no longer its to answer.
    m_host = nullptr;
    leaveWindow();
    m_fileDialogs.reset();
    m_server.reset();
    m_inbox.reset();
    HWND window = m_window.exchange(nullptr);
    if (window && IsWindow(window))
        DestroyWindow(window);
}

bool BrowserPage::attach(HWND dialog, VMK::IHtmlViewHost* host)
{
    if (!VMK::ensureWindowClass(kWindowClass, windowProc))
        return false;
    RECT client{};
    GetClientRect(dialog, &client);
    HWND window = CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom,
                                  dialog, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window)
        return false;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_window = window;
    m_dialog = dialog;
    m_host = host;
    m_fileDialogs = std::make_unique<FileDialogRelay>([this](HWND shown) { nativeWindowShown(shown); },
                                                      [this](HWND gone) { fileDialogClosed(gone); });
    m_inbox = std::make_unique<PageInbox>([this] {
        if (HWND target = m_window.load())
            PostMessageW(target, kPageWork, 0, 0);
    });
    m_iconFolder = VMK::ApplicationIconFolder(VMK::currentStorage());
    try {
        m_server = std::make_unique<PageServer>(
            *m_inbox, [this](const std::vector<std::string>& names) { return readPageFile(names); },
            [this](const std::string& name) { return readIconPicture(name); });
    } catch (const std::exception& error) {
        DebugPrint(L"[BrowserPage] no page server: %hs\n", error.what());
        return false;
    }
    return true;
}

void BrowserPage::navigate(const std::wstring& url)
{
    if (m_host)
        m_host->onBeforeNavigate(url);
    m_url = url;
    m_loaded = false;
    {
        std::lock_guard lock(m_pathMutex);
        m_pagePath.clear();
    }
    std::wstring relative = startsWithNoCase(url, m_folder + L"\\") ? url.substr(m_folder.size() + 1) : std::wstring();
    for (wchar_t& character : relative) {
        if (character == L'\\')
            character = L'/';
    }
    if (!m_server || !RequestCheck::pageFile(toUtf8(relative))) {
        DebugPrint(L"[BrowserPage] not a page of %s: %s\n", m_folder.c_str(), url.c_str());
        return;
    }
    {
        std::lock_guard lock(m_pathMutex);
        m_pagePath = toUtf8(relative);
    }
    // A browser showing another page follows; its new copy connects and completes the document.
    if (m_inbox->live())
        callPage(L"monovue.navigate", {fromUtf8(m_server->pagePath(m_pagePath))});
}

std::string BrowserPage::entryAddress() const
{
    std::lock_guard lock(m_pathMutex);
    return m_server && !m_pagePath.empty() ? m_server->entryAddress(m_pagePath) : std::string();
}

bool BrowserPage::sessionLive() const
{
    return m_inbox && m_inbox->live();
}

void BrowserPage::wakeForWindowWork()
{
    if (HWND target = m_window.load())
        PostMessageW(target, kPageWork, 0, 0);
}

std::string BrowserPage::pagePrefix() const
{
    return m_server ? m_server->pagePath("") : std::string();
}

bool BrowserPage::present(PageOpening& opening, VMK::PageRole role)
{
    m_opening = &opening;
    if (!m_server || m_pagePath.empty()) {
        DebugPrint(L"[BrowserPage] the page has no address to show\n");
        return tellPageMissing(L"Monovue could not find its window's page.");
    }
    if (m_inWindowChain && !sessionLive()) {
        // The page is on its way to the browser: a second hand-off would open a second window,
        // and whichever page connected last would take the session from the other, leaving a
        // dead page where the person looks. The one page comes forward once it connects; while
        // the person is told that it did not come, that box, in front of everything, is the
        // answer.
        if (m_connectWatch || m_tellingPageMissing) {
            m_raiseOnConnect = true;
            return true;
        }
        // Left to the person to open: they are told the same file again, whose key still serves.
        if (m_leftToPerson && !m_handOffs.empty())
            return handOver(m_handOffs.back());
    }
    m_inWindowChain = true;
    switch (PageWindowChain::instance().present(*this, role)) {
    case PageWindowChain::Presented::shown:
        actOnPageWindow(WindowAction::raise);
        return true;
    case PageWindowChain::Presented::navigating:
        // The window leaves the dialog that showed it for this one's page, which brings it forward.
        m_raiseOnConnect = true;
        m_connectWatch = SetTimer(m_window, kConnectTimer, m_connectPatienceMs, nullptr) != 0;
        return true;
    case PageWindowChain::Presented::overlaid:
        m_connectWatch = SetTimer(m_window, kConnectTimer, m_connectPatienceMs, nullptr) != 0;
        return true;
    case PageWindowChain::Presented::waiting:
        return true;
    case PageWindowChain::Presented::needsWindow:
        break;
    }
    return openWindow();
}

bool BrowserPage::openWindow()
{
    const std::optional<std::wstring> handOff = m_opening->writeHandOff(entryAddress());
    if (!handOff)
        return tellPageMissing(L"Monovue could not write the file that opens its window in your web browser.");
    m_handOffs.push_back(*handOff);
    return handOver(*handOff);
}

bool BrowserPage::handOver(const std::wstring& handOff)
{
    const PageOpening::Opened opened = m_opening->open(handOff);
    m_leftToPerson = opened == PageOpening::Opened::leftToPerson;
    switch (opened) {
    case PageOpening::Opened::failed:
        return tellPageMissing(L"Monovue could not start your web browser.");
    case PageOpening::Opened::browserStarted:
        m_connectWatch = SetTimer(m_window, kConnectTimer, m_connectPatienceMs, nullptr) != 0;
        break;
    case PageOpening::Opened::leftToPerson:
        break;
    }
    return true;
}

std::optional<std::wstring> BrowserPage::unspentHandOff()
{
    // The key of the last hand-off is unspent while no page connected: its file still opens the page.
    std::optional<std::wstring> handOff = m_handOffs.empty() ? std::nullopt : std::optional(m_handOffs.back());
    if (!handOff && m_opening && !m_pagePath.empty()) {
        handOff = m_opening->writeHandOff(entryAddress());
        if (handOff)
            m_handOffs.push_back(*handOff);
    }
    return handOff;
}

bool BrowserPage::tellPageMissing(const std::wstring& why)
{
    KillTimer(m_window, kConnectTimer);
    m_connectWatch = false;
    std::wstring text = why;
    const std::optional<std::wstring> handOff = unspentHandOff();
    if (handOff)
        text += L"\n\nTo open the window yourself, open this file in your web browser before you close this "
                L"message:\n" + *handOff;
    DebugPrint(L"[BrowserPage] the page is not shown: %s\n", why.c_str());
    m_tellingPageMissing = true;
    MessageBoxW(m_dialog, text.c_str(), kProductName, MB_OK | MB_ICONWARNING | MB_TOPMOST | MB_SETFOREGROUND);
    m_tellingPageMissing = false;
    if (hasDocument())
        return true;
    DebugPrint(L"[BrowserPage] no page connected: the dialog ends\n");
    return false;
}

void BrowserPage::connectPatienceEnded()
{
    KillTimer(m_window, kConnectTimer);
    if (!m_connectWatch || hasDocument())
        return;
    // Where the person was told elsewhere than in a box, the page may still come as they open
    // the file: the dialog waits for it until the program is asked to end.
    const std::optional<std::wstring> handOff = unspentHandOff();
    if (handOff && m_opening->tellPageLate(*handOff)) {
        m_connectWatch = false;
        DebugPrint(L"[BrowserPage] the page has not connected yet: the dialog waits for it\n");
        return;
    }
    if (!tellPageMissing(L"Monovue's window did not open in your web browser within 10 seconds."))
        PostMessageW(m_dialog, WM_CLOSE, 0, 0);
}

void BrowserPage::serveWindowWork()
{
    if (!m_inWindowChain)
        return;
    const PageWindowChain::Work work = PageWindowChain::instance().takeWork(*this);
    if (m_inbox && m_inbox->live()) {
        for (const std::string& prefix : work.removals)
            callPage(L"monovue.removeOverlay", {fromUtf8(prefix)});
        for (const std::string& address : work.overlays)
            callPage(L"monovue.overlay", {fromUtf8(address)});
        if (work.goTo)
            callPage(L"monovue.navigate", {fromUtf8(*work.goTo)});
    }
    if (work.raise)
        actOnPageWindow(WindowAction::raise);
    using Return = PageWindowChain::Return;
    if (work.returned == Return::none || sessionLive())
        return;
    if (m_inbox && m_inbox->hadSession()) {
        // Its page comes back, or the window was closed while lent, and the dialog closes.
        startPageGrace();
    } else if (work.returned == Return::handedBack) {
        m_connectWatch = SetTimer(m_window, kConnectTimer, m_connectPatienceMs, nullptr) != 0;
    } else if (!openWindow()) {
        // It waited for the window, which was closed meanwhile: a window of its own.
        PostMessageW(m_dialog, WM_CLOSE, 0, 0);
    }
}

void BrowserPage::leaveWindow()
{
    KillTimer(m_window, kConnectTimer);
    endWindowSearch();
    if (m_inWindowChain) {
        m_inWindowChain = false;
        const PageWindowChain::Leaving leaving = PageWindowChain::instance().leave(*this);
        if (leaving.goTo)
            callPage(L"monovue.navigate", {fromUtf8(*leaving.goTo)});
        else if (leaving.close)
            callPage(L"monovue.close", {});
    }
    for (const std::wstring& handOff : m_handOffs)
        m_opening->remove(handOff);
    m_handOffs.clear();
}

bool BrowserPage::minimizePageWindow()
{
    return actOnPageWindow(WindowAction::minimize);
}

bool BrowserPage::actOnPageWindow(WindowAction action)
{
    if (!hasDocument())
        return false;
    const bool searching = m_windowAction.has_value();
    m_windowAction = action;
    if (searching)
        return true;
    try {
        m_titleMark = L"[" + fromUtf8(randomToken(4)) + L"]";
    } catch (const std::exception& error) {
        DebugPrint(L"[BrowserPage] no mark for the window's title: %hs\n", error.what());
        m_windowAction.reset();
        return false;
    }
    callPage(L"monovue.markTitle", {m_titleMark});
    m_searchEndsAtMs = GetTickCount64() + kFindWindowMs;
    SetTimer(m_window, kFindWindowTimer, kFindWindowStepMs, nullptr);
    return true;
}

void BrowserPage::lookForPageWindow()
{
    if (!m_windowAction)
        return endWindowSearch();
    HWND window = windowTitledWith(m_titleMark);
    if (!window) {
        if (GetTickCount64() >= m_searchEndsAtMs) {
            DebugPrint(L"[BrowserPage] the browser's window that shows the page was not found\n");
            endWindowSearch();
        }
        return;
    }
    if (*m_windowAction == WindowAction::minimize) {
        ShowWindowAsync(window, SW_MINIMIZE);
    } else {
        if (IsIconic(window))
            ShowWindowAsync(window, SW_RESTORE);
        SetForegroundWindow(window);
    }
    endWindowSearch();
}

void BrowserPage::endWindowSearch()
{
    if (!m_windowAction && m_titleMark.empty())
        return;
    KillTimer(m_window, kFindWindowTimer);
    m_windowAction.reset();
    m_titleMark.clear();
    if (hasDocument())
        callPage(L"monovue.markTitle", {L""});
}

bool BrowserPage::hasDocument()
{
    return m_loaded && m_inbox && m_inbox->live();
}

VMK::PageCallResult BrowserPage::callFunction(const std::wstring& name, const std::vector<std::wstring>& arguments)
{
    VMK::PageCallResult result;
    if (!hasDocument())
        return result;
    const PageAck ack = callPage(name, arguments);
    switch (ack.outcome) {
    case PageAck::Outcome::invoked:
        result.outcome = VMK::PageCallResult::Outcome::invoked;
        result.code = ack.code;
        break;
    case PageAck::Outcome::noFunction:
        result.outcome = VMK::PageCallResult::Outcome::noFunction;
        break;
    case PageAck::Outcome::unanswered:
        // On its way: the page runs it once it has caught up.
        result.outcome = VMK::PageCallResult::Outcome::invoked;
        break;
    case PageAck::Outcome::disconnected:
        break;
    }
    return result;
}

PageAck BrowserPage::callPage(const std::wstring& name, const std::vector<std::wstring>& arguments)
{
    if (!m_inbox)
        return PageAck{PageAck::Outcome::disconnected, 0, std::nullopt};
    const bool caughtUp = m_inbox->caughtUp();
    const std::optional<CallTicket> ticket = m_inbox->send(
        [&](uint64_t sequence) { return pageCallEvent(sequence, name, arguments); }, replacementKey(name, arguments));
    if (!ticket)
        return PageAck{PageAck::Outcome::disconnected, 0, std::nullopt};
    if (m_answering > 0 || !caughtUp) {
        // The page waits for our answer and handles the call only after it, or it is still busy
        // with earlier calls: it gets this one in its turn.
        m_inbox->release(*ticket);
        return PageAck{PageAck::Outcome::unanswered, 0, std::nullopt};
    }
    const auto deadline = PageInbox::Clock::now() + m_ackPatience;
    for (;;) {
        std::optional<PageAck> ack = m_inbox->waitAck(*ticket, deadline);
        if (!ack) {
            // Page script called out while it handles our call: answer, then wait on.
            answerPageCalls();
            continue;
        }
        if (ack->outcome == PageAck::Outcome::unanswered) {
            DebugPrint(L"[BrowserPage] the page is busy: %s and the calls after it go on without waiting\n",
                       name.c_str());
            m_inbox->release(*ticket);
        }
        return *ack;
    }
}

std::optional<std::wstring> BrowserPage::callBinding(const std::wstring& name, const std::vector<std::wstring>& arguments)
{
    if (!hasDocument())
        return std::nullopt;
    const PageAck ack = callPage(name, arguments);
    if (ack.outcome != PageAck::Outcome::invoked || !ack.result)
        return std::nullopt;
    return bindingResult(*ack.result);
}

int BrowserPage::setOpticalZoom(int percent)
{
    if (percent == 0 || !hasDocument())
        return m_zoom;
    const PageAck::Outcome outcome = callPage(L"monovue.zoom", {std::to_wstring(percent)}).outcome;
    if (outcome == PageAck::Outcome::invoked || outcome == PageAck::Outcome::unanswered)
        m_zoom = percent;
    return m_zoom;
}

bool BrowserPage::getElementText(const std::wstring& id, std::wstring& text)
{
    std::optional<std::wstring> found = callBinding(L"monovue.getText", {id});
    if (!found)
        return false;
    text = std::move(*found);
    return true;
}

bool BrowserPage::setElementText(const std::wstring& id, const std::wstring& text)
{
    return callBinding(L"monovue.setText", {id, text}).has_value();
}

bool BrowserPage::getRadioIndex(const std::wstring& group, int& index)
{
    std::optional<std::wstring> found = callBinding(L"monovue.getRadio", {group});
    if (!found)
        return false;
    index = static_cast<int>(std::wcstol(found->c_str(), nullptr, 10));
    return true;
}

bool BrowserPage::setRadioIndex(const std::wstring& group, int index)
{
    return callBinding(L"monovue.setRadio", {group, std::to_wstring(index)}).has_value();
}

void BrowserPage::answerPageCalls()
{
    if (!m_inbox)
        return;
    for (PageInbox::PendingCall& call : m_inbox->takeCalls()) {
        const std::optional<ExternalCall> parsed = parseExternalCall(call.body);
        if (!parsed) {
            call.reply->set_value(R"({"status":"malformed call"})");
            continue;
        }
        if (parsed->method == kAnswerFileDialog) {
            call.reply->set_value(answerFileDialog(parsed->arguments));
            continue;
        }
        AnsweringCall answering{call.reply};
        m_callsAnswered.push_back(&answering);
        VMK::ExternalValue result;
        ++m_answering;
        const VMK::ExternalCallStatus status = answerPageCall(*parsed, result);
        --m_answering;
        m_callsAnswered.pop_back();
        if (!answering.replied)
            call.reply->set_value(externalReply(status, result));
    }
}

VMK::ExternalCallStatus BrowserPage::answerPageCall(const ExternalCall& call, VMK::ExternalValue& result)
{
    if (!m_host)
        return VMK::ExternalCallStatus::unknownMethod;
    const auto& arguments = call.arguments;
    // A person's click on an element with an id: ["id"].
    if (call.method == L"monovue.click") {
        if (arguments.size() != 1 || arguments[0].kind() != VMK::ExternalValue::Kind::text)
            return VMK::ExternalCallStatus::typeMismatch;
        m_host->onElementClick(arguments[0].asText());
        result = VMK::ExternalValue::boolean(true);
        return VMK::ExternalCallStatus::ok;
    }
    // A key: [down, keyCode, repeat, extended, alt]; the answer says whether the dialog took it.
    if (call.method == L"monovue.key") {
        if (arguments.size() != 5 || arguments[1].kind() != VMK::ExternalValue::Kind::number ||
            arguments[1].asNumber() < 1 || arguments[1].asNumber() > 254)
            return VMK::ExternalCallStatus::typeMismatch;
        PageKey key;
        key.down = arguments[0].asBoolean();
        key.virtualKey = static_cast<UINT>(arguments[1].asNumber());
        key.repeat = arguments[2].asBoolean();
        key.extended = arguments[3].asBoolean();
        key.alt = arguments[4].asBoolean();
        MSG message = PageKeyMessage(m_window.load(), key);
        result = VMK::ExternalValue::boolean(m_host->onPageKey(message));
        return VMK::ExternalCallStatus::ok;
    }
    return m_host->onExternalCall(call.method, arguments, result);
}

void BrowserPage::noticeSession()
{
    if (!m_inbox)
        return;
    if (m_inbox->takeConnected() && !m_pagePath.empty()) {
        m_loaded = true;
        KillTimer(m_window, kConnectTimer);
        m_connectWatch = false;
        m_leftToPerson = false;
        // The keys they held are spent.
        for (const std::wstring& handOff : m_handOffs)
            m_opening->remove(handOff);
        m_handOffs.clear();
        // A box saying the page did not come is wrong now, and while it waits for the person the
        // dialog cannot end, not even by the page's close.
        if (m_tellingPageMissing)
            closeBoxesOwnedBy(m_dialog);
        if (m_host)
            m_host->onDocumentComplete(m_url);
        if (std::exchange(m_raiseOnConnect, false))
            actOnPageWindow(WindowAction::raise);
    }
    const bool live = m_inbox->live();
    if (live && m_pageGone) {
        KillTimer(m_window, kPageGoneTimer);
        m_pageGone = false;
    } else if (!live && m_inbox->hadSession()) {
        // A reload or a navigation reconnects within the grace; a closed window never does (the
        // page may have come and gone before this thread looked).
        startPageGrace();
    }
}

void BrowserPage::startPageGrace()
{
    if (!m_pageGone)
        m_pageGone = SetTimer(m_window, kPageGoneTimer, m_pageGoneGraceMs, nullptr) != 0;
}

void BrowserPage::pageGraceEnded()
{
    KillTimer(m_window, kPageGoneTimer);
    if (!m_pageGone || !m_inbox || m_inbox->live())
        return;
    DebugPrint(L"[BrowserPage] the page went away and did not come back: the dialog closes\n");
    PostMessageW(m_dialog, WM_CLOSE, 0, 0);
}

void BrowserPage::nativeWindowShown(HWND window)
{
    // Only what the dialog opens: the thread's other windows (menus, overlays) are not its own.
    if (GetWindow(window, GW_OWNER) != m_dialog && !FileDialogRelay::isFileDialog(window))
        return;
    // The browser's window has the person's attention; the system may refuse this program the
    // foreground, but a topmost window still shows above it.
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(window);
    // Page script that waits in the call which opened the window must be free to go on.
    for (AnsweringCall* call : m_callsAnswered) {
        if (!std::exchange(call->replied, true))
            call->reply->set_value(externalReply(VMK::ExternalCallStatus::ok, VMK::ExternalValue()));
    }
    if (!FileDialogRelay::isFileDialog(window))
        return;
    m_fileDialog = window;
    callPage(L"monovue.fileDialog", FileDialogRelay::describe(window));
}

void BrowserPage::fileDialogClosed(HWND dialog)
{
    if (dialog != m_fileDialog)
        return;
    m_fileDialog = nullptr;
    callPage(L"monovue.fileDialogClosed", {});
}

std::string BrowserPage::answerFileDialog(const std::vector<VMK::ExternalValue>& arguments)
{
    if (arguments.size() != 1 || !m_fileDialog || !IsWindow(m_fileDialog) ||
        (arguments[0].kind() != VMK::ExternalValue::Kind::text && arguments[0].kind() != VMK::ExternalValue::Kind::empty))
        return externalReply(VMK::ExternalCallStatus::ok, VMK::ExternalValue::boolean(false));
    const std::optional<std::wstring> name = arguments[0].kind() == VMK::ExternalValue::Kind::text
                                                 ? std::optional<std::wstring>(arguments[0].asText())
                                                 : std::nullopt;
    FileDialogRelay::enter(m_fileDialog, name);
    // A dialog that took the answer has ended its loop before it reads this; one that refused
    // it reads it and is shown again.
    PostMessageW(m_window, kFileDialogCheck, 0, reinterpret_cast<LPARAM>(m_fileDialog));
    return externalReply(VMK::ExternalCallStatus::ok, VMK::ExternalValue::boolean(true));
}

LRESULT CALLBACK BrowserPage::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kFileDialogCheck) {
        auto* page = reinterpret_cast<BrowserPage*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        HWND dialog = reinterpret_cast<HWND>(lParam);
        if (page && dialog == page->m_fileDialog && IsWindow(dialog) && IsWindowVisible(dialog))
            page->callPage(L"monovue.fileDialog", FileDialogRelay::describe(dialog));
        return 0;
    }
    if (message == kPageWork) {
        if (auto* page = reinterpret_cast<BrowserPage*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
            page->noticeSession();
            page->serveWindowWork();
            page->answerPageCalls();
        }
        return 0;
    }
    if (message == WM_TIMER && (wParam == kPageGoneTimer || wParam == kConnectTimer || wParam == kFindWindowTimer)) {
        if (auto* page = reinterpret_cast<BrowserPage*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
            if (wParam == kPageGoneTimer)
                page->pageGraceEnded();
            else if (wParam == kConnectTimer)
                page->connectPatienceEnded();
            else
                page->lookForPageWindow();
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

std::optional<std::string> BrowserPage::readPageFile(const std::vector<std::string>& names) const
{
    std::wstring path = m_folder;
    for (const std::string& name : names)
        path += L"\\" + fromUtf8(name);
    return readWholeFile(path);
}

std::optional<std::string> BrowserPage::readIconPicture(const std::string& name) const
{
    const std::wstring file = fromUtf8(name);
    // The icon writer's own rule for one component: a name it changes could leave the folder.
    if (m_iconFolder.empty() || file.empty() || VMK::safePathComponent(file) != file)
        return std::nullopt;
    return readWholeFile(m_iconFolder + L"\\" + file);
}

} // namespace browser
