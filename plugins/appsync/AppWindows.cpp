/*
 * Window queries for application sync: a visibility test, a title cut down to its last
 * dash-separated part, and the search for a packaged application's CoreWindow. GetCleanWindowTitle
 * reads a window's text and applies CleanWindowTitle. FindCoreWindow tries the window and its
 * ancestors before its direct children.
 */
#include "AppWindows.h"

#include <cwchar>

namespace VMK {
namespace {

// Titles are read into this many characters.
constexpr int kTitleCapacity = 1024;

bool isCoreWindow(HWND window)
{
    // The zeroed buffer stays empty if the class cannot be read, so such a window never matches.
    WCHAR className[64] = {};
    GetClassNameW(window, className, 64);
    return _wcsicmp(className, kCoreWindowClass) == 0;
}

} // namespace

bool IsVisibleAppWindow(HWND window)
{
    if (!(GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) || window == GetDesktopWindow())
        return false;
    if (IsIconic(window))
        return true;
    RECT rect{};
    return GetWindowRect(window, &rect) && rect.right > rect.left && rect.bottom > rect.top;
}

bool CleanWindowTitle(const std::wstring& title, std::wstring& out)
{
    out.clear();
    if (title.empty())
        return false;
    // Example: "Report - Viewer " gives "Viewer"; "Report -" gives an empty text yet still returns
    // true; a title without a dash is kept whole.
    const size_t dash = title.rfind(L'-');
    if (dash == std::wstring::npos) {
        out = title;
        return true;
    }
    std::wstring rest = title.substr(dash + 1);
    const size_t last = rest.find_last_not_of(L' ');
    rest.erase(last == std::wstring::npos ? 0 : last + 1);
    const size_t first = rest.find_first_not_of(L" \t");
    out = first == std::wstring::npos ? std::wstring() : rest.substr(first);
    return true;
}

bool GetCleanWindowTitle(HWND window, wchar_t* buffer, size_t capacity)
{
    if (!buffer || capacity == 0)
        return false;
    buffer[0] = 0;
    WCHAR title[kTitleCapacity] = {};
    GetWindowTextW(window, title, kTitleCapacity);
    std::wstring cleaned;
    if (!CleanWindowTitle(title, cleaned))
        return false;
    // Longer titles are cut to capacity - 1 characters, leaving room for the terminator.
    const size_t copied = std::min(cleaned.size(), capacity - 1);
    std::wmemcpy(buffer, cleaned.c_str(), copied);
    buffer[copied] = 0;
    return true;
}

HWND FindCoreWindowChild(HWND window)
{
    return FindWindowExW(window, nullptr, kCoreWindowClass, nullptr);
}

bool FindCoreWindow(HWND& window)
{
    for (HWND w = window; w; w = GetParent(w)) {
        if (isCoreWindow(w)) {
            window = w;
            return true;
        }
    }
    if (HWND child = FindCoreWindowChild(window)) {
        window = child;
        return true;
    }
    return false;
}

} // namespace VMK
