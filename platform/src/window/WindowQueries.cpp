// What any window can be asked: existence, relations, class, title, owner thread and process,
// and finding and enumerating windows (the program's own, simulated programs' and those of
// other real processes of the session).
#include "SessionPeers.h"
#include "WindowManager.h"
#include "WindowText.h"

#include <sim/Text.h>

#include <cstring>
#include <optional>

namespace win32::window {
namespace {

// Copies at most size - 1 characters and always writes a terminator, returning the count copied
// without it; for example, "Notepad" into a size of 4 gives "Not" and returns 3. A null buffer or
// a size of zero or less writes nothing and returns 0.
int copyText(const std::wstring& text, LPWSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    const size_t copied = std::min<size_t>(text.size(), static_cast<size_t>(size) - 1);
    std::wmemcpy(buffer, text.data(), copied);
    buffer[copied] = L'\0';
    return static_cast<int>(copied);
}

// Same truncation rule as copyText, but applied to the UTF-8 bytes of the text, so size and the
// result count bytes, not characters.
int copyNarrow(const std::wstring& text, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    const std::string narrow = sim::toUtf8(text);
    const size_t copied = std::min<size_t>(narrow.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, narrow.data(), copied);
    buffer[copied] = '\0';
    return static_cast<int>(copied);
}

// Sets ERROR_INVALID_WINDOW_HANDLE when the handle is unknown, so callers only need to return
// their own failure value.
std::optional<sim::DesktopWindow> describeOrFail(HWND window)
{
    auto described = describe(window);
    if (!described)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return described;
}

// Top-level windows of this desktop in z-order, then those of other real processes.
std::vector<uint32_t> topLevelHandles()
{
    std::vector<uint32_t> handles = desktop().topLevelWindows();
    // Windows of other processes come after every local top-level window, so EnumWindows and
    // FindWindow visit this desktop's windows first.
    for (const sim::DesktopWindow& peer : SessionPeers::instance().windows())
        handles.push_back(peer.handle);
    return handles;
}

// A class passed as an atom (IS_INTRESOURCE) is turned into its registered name; an atom with no
// name yields nothing, which makes matches fail.
std::optional<std::wstring> classArgument(LPCWSTR className)
{
    if (IS_INTRESOURCE(className))
        return atomName(static_cast<UINT>(reinterpret_cast<uintptr_t>(className)));
    return std::wstring(className);
}

// A null className or title matches any window; names are compared case-insensitively. A non-null
// title must match exactly, so an empty string matches only an empty title.
bool matches(const sim::DesktopWindow& window, LPCWSTR className, LPCWSTR title)
{
    if (className) {
        const auto name = classArgument(className);
        if (!name || !sim::equalsNoCase(*name, window.className))
            return false;
    }
    return !title || sim::equalsNoCase(title, window.title);
}

// Answers GetWindow commands. The sibling list depends on the window's kind: message-only windows
// among message-only windows, children among their parent's children, and top-level windows among
// topLevelHandles, which includes other processes' windows. For siblings {5, 9, 12} and window 9,
// GW_HWNDNEXT gives 12 and GW_HWNDPREV gives 5; for window 12, GW_HWNDNEXT gives null.
HWND nearest(HWND window, UINT command)
{
    const auto described = describe(window);
    if (!described)
        return nullptr;
    if (command == GW_OWNER)
        return toHwnd(described->owner);
    if (command == GW_CHILD) {
        const auto children = desktop().children(described->handle);
        return children.empty() ? nullptr : toHwnd(children.front());
    }
    std::vector<uint32_t> siblings;
    if (described->messageOnly)
        siblings = desktop().messageOnlyWindows();
    else if (described->parent)
        siblings = desktop().children(described->parent);
    else
        siblings = topLevelHandles();
    if (siblings.empty())
        return nullptr;
    // If the window is not in its own sibling list, at is end(): NEXT and PREV give null, while
    // FIRST and LAST still answer.
    const auto at = std::find(siblings.begin(), siblings.end(), described->handle);
    switch (command) {
    case GW_HWNDFIRST:
        return toHwnd(siblings.front());
    case GW_HWNDLAST:
        return toHwnd(siblings.back());
    case GW_HWNDNEXT:
        return at == siblings.end() || at + 1 == siblings.end() ? nullptr : toHwnd(*(at + 1));
    case GW_HWNDPREV:
        return at == siblings.end() || at == siblings.begin() ? nullptr : toHwnd(*(at - 1));
    // Any other command yields null without setting an error.
    default:
        return nullptr;
    }
}

// Depth-first preorder: each child is followed by its whole subtree before its next sibling.
void collectDescendants(uint32_t parent, std::vector<uint32_t>& out)
{
    for (uint32_t child : desktop().children(parent)) {
        out.push_back(child);
        collectDescendants(child, out);
    }
}

// The handle list is taken before any callback runs, so windows created or destroyed inside a
// callback do not change what is visited. A callback returning FALSE stops the walk and makes the
// result FALSE.
BOOL enumerate(const std::vector<uint32_t>& handles, WNDENUMPROC callback, LPARAM lParam)
{
    if (!callback) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (uint32_t handle : handles) {
        if (!callback(toHwnd(handle), lParam))
            return FALSE;
    }
    return TRUE;
}

} // namespace

std::wstring windowText(HWND window)
{
    // One extra slot holds the terminator. The string is then shrunk to the count actually copied,
    // which can be less than the length if the text changed in between; a gone window gives length
    // 0 and an empty string.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

} // namespace win32::window

using namespace win32::window;
namespace kernel = win32::kernel;

BOOL WINAPI IsWindow(HWND window)
{
    return describe(window) ? TRUE : FALSE;
}

// Visible only if the window and every ancestor up to a top-level window carry the visible flag.
// An ancestor that is missing from the desktop ends the walk with FALSE.
BOOL WINAPI IsWindowVisible(HWND window)
{
    auto described = describe(window);
    while (described) {
        if (!described->visible)
            return FALSE;
        if (!described->parent)
            return TRUE;
        described = desktop().window(described->parent);
    }
    return FALSE;
}

BOOL WINAPI IsIconic(HWND window)
{
    const auto described = describe(window);
    return described && described->showState == sim::ShowState::Minimized;
}

BOOL WINAPI IsZoomed(HWND window)
{
    const auto described = describe(window);
    return described && described->showState == sim::ShowState::Maximized;
}

// Climbs the parent chain, so grandchildren count as children too. A window is not its own child,
// and a top-level window is never anyone's child.
BOOL WINAPI IsChild(HWND parent, HWND window)
{
    auto described = describe(window);
    while (described && described->parent) {
        if (described->parent == handleValue(parent))
            return TRUE;
        described = desktop().window(described->parent);
    }
    return FALSE;
}

BOOL WINAPI IsHungAppWindow(HWND window)
{
    // The program's own windows are judged by their thread's message queue under the kernel lock;
    // a thread without a queue counts as not hung. Other windows are asked of the desktop.
    if (auto target = local(window)) {
        std::lock_guard guard(kernel::lock());
        auto queue = queueLocked(target->threadId, false);
        return queue && isHungLocked(*queue);
    }
    return desktop().isHung(handleValue(window));
}

HWND WINAPI GetDesktopWindow()
{
    return toHwnd(desktop().desktopWindow());
}

HWND WINAPI WindowFromPoint(POINT point)
{
    return toHwnd(desktop().windowFromPoint(point.x, point.y));
}

HWND WINAPI GetParent(HWND window)
{
    // Only an unknown handle sets an error. A top-level window that is not a popup returns null
    // without one.
    const auto described = describeOrFail(window);
    if (!described)
        return nullptr;
    if (described->parent)
        return toHwnd(described->parent);
    // A top-level popup answers its owner.
    return (described->style & WS_POPUP) ? toHwnd(described->owner) : nullptr;
}

HWND WINAPI GetWindow(HWND window, UINT command)
{
    // Validated here so an unknown handle sets the error; nearest itself fails silently.
    if (!describeOrFail(window))
        return nullptr;
    return nearest(window, command);
}

HWND WINAPI GetAncestor(HWND window, UINT flags)
{
    auto described = describeOrFail(window);
    // The desktop window has no ancestor.
    if (!described || described->handle == desktop().desktopWindow())
        return nullptr;
    switch (flags) {
    case GA_PARENT:
        if (described->messageOnly)
            return nullptr;
        // The parent of a top-level window is the desktop window; a message-only window answers
        // null.
        return toHwnd(described->parent ? described->parent : desktop().desktopWindow());
    case GA_ROOT:
    case GA_ROOTOWNER:
        // A link that cannot be found ends the climb at the last window reached, both here and in
        // the owner walk.
        while (described->parent) {
            auto parent = desktop().window(described->parent);
            if (!parent)
                break;
            described = parent;
        }
        if (flags == GA_ROOTOWNER) {
            while (described->owner) {
                auto owner = describe(toHwnd(described->owner));
                if (!owner)
                    break;
                described = owner;
            }
        }
        return toHwnd(described->handle);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

int WINAPI GetClassNameW(HWND window, LPWSTR buffer, int size)
{
    const auto described = describeOrFail(window);
    if (!described)
        return 0;
    // Unlike copyText's silent zero, a missing buffer here reports ERROR_INSUFFICIENT_BUFFER.
    if (!buffer || size <= 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return copyText(described->className, buffer, size);
}

int WINAPI GetClassNameA(HWND window, LPSTR buffer, int size)
{
    const auto described = describeOrFail(window);
    if (!described)
        return 0;
    if (!buffer || size <= 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return copyNarrow(described->className, buffer, size);
}

int WINAPI GetWindowTextW(HWND window, LPWSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // Cleared first so every failure path leaves an empty string.
    buffer[0] = L'\0';
    // The program's own windows answer WM_GETTEXT; others' titles are read where they are kept.
    if (local(window))
        return static_cast<int>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(size),
                                             reinterpret_cast<LPARAM>(buffer)));
    const auto described = describeOrFail(window);
    return described ? copyText(described->title, buffer, size) : 0;
}

int WINAPI GetWindowTextA(HWND window, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // The wide buffer holds size characters. Their UTF-8 form can need more bytes than that, and
    // copyNarrow then cuts it to size - 1 bytes.
    std::wstring wide(static_cast<size_t>(size), L'\0');
    const int length = GetWindowTextW(window, wide.data(), size);
    wide.resize(static_cast<size_t>(length));
    return copyNarrow(wide, buffer, size);
}

int WINAPI GetWindowTextLengthW(HWND window)
{
    // Local windows answer WM_GETTEXTLENGTH; for others the stored title's length in UTF-16 units
    // is used.
    if (local(window))
        return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    const auto described = describeOrFail(window);
    return described ? static_cast<int>(described->title.size()) : 0;
}

BOOL WINAPI SetWindowTextW(HWND window, LPCWSTR text)
{
    if (local(window))
        return static_cast<BOOL>(SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
    // Windows held by the desktop, other than the desktop window itself, get their title set
    // directly; null text becomes empty. A window that describe knows but the desktop does not
    // hold refuses with ERROR_ACCESS_DENIED.
    if (desktop().window(handleValue(window)) && handleValue(window) != desktop().desktopWindow()) {
        desktop().setTitle(handleValue(window), text ? text : L"");
        return TRUE;
    }
    SetLastError(describe(window) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId)
{
    const auto described = describeOrFail(window);
    if (!described)
        return 0;
    // The process id is written only when a pointer is given; an unknown handle returns thread id
    // 0.
    if (processId)
        *processId = described->processId;
    return described->threadId;
}

HWND WINAPI FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName)
{
    std::vector<uint32_t> candidates;
    // A null or desktop parent searches top-level windows, including other processes' windows.
    // HWND_MESSAGE searches message-only windows. Any other parent searches only its direct
    // children, not deeper descendants.
    if (!parent || parent == GetDesktopWindow())
        candidates = topLevelHandles();
    else if (parent == HWND_MESSAGE)
        candidates = desktop().messageOnlyWindows();
    else if (describe(parent))
        candidates = desktop().children(handleValue(parent));
    else {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    auto it = candidates.begin();
    // The search resumes after childAfter. For candidates {4, 7, 8}, childAfter 7 tries only 8. A
    // childAfter that is not a candidate returns null without setting an error.
    if (childAfter) {
        it = std::find(candidates.begin(), candidates.end(), handleValue(childAfter));
        if (it == candidates.end())
            return nullptr;
        ++it;
    }
    for (; it != candidates.end(); ++it) {
        // A candidate may have gone since the list was taken; it is described again and skipped if
        // gone.
        const auto described = describe(toHwnd(*it));
        if (described && matches(*described, className, windowName))
            return toHwnd(*it);
    }
    return nullptr;
}

HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName)
{
    return FindWindowExW(nullptr, nullptr, className, windowName);
}

HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName)
{
    // A null argument stays null, meaning "any". An empty string is different, because it must
    // match an empty name.
    const std::wstring wideClass = className ? sim::fromUtf8(className) : std::wstring();
    const std::wstring wideName = windowName ? sim::fromUtf8(windowName) : std::wstring();
    return FindWindowW(className ? wideClass.c_str() : nullptr, windowName ? wideName.c_str() : nullptr);
}

BOOL WINAPI EnumWindows(WNDENUMPROC callback, LPARAM lParam)
{
    return enumerate(topLevelHandles(), callback, lParam);
}

BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam)
{
    // A null parent behaves like EnumWindows. Otherwise every descendant is visited in preorder,
    // the parent itself excluded; an unknown parent gives an empty list and TRUE.
    if (!parent)
        return EnumWindows(callback, lParam);
    std::vector<uint32_t> descendants;
    collectDescendants(handleValue(parent), descendants);
    return enumerate(descendants, callback, lParam);
}

BOOL WINAPI EnumThreadWindows(DWORD threadId, WNDENUMPROC callback, LPARAM lParam)
{
    std::vector<uint32_t> owned;
    for (const sim::DesktopWindow& window : desktop().windows()) {
        // Only that thread's top-level windows that are not message-only are visited, in the order
        // desktop().windows() gives them.
        if (window.threadId == threadId && !window.parent && !window.messageOnly)
            owned.push_back(window.handle);
    }
    return enumerate(owned, callback, lParam);
}
