#pragma once
// What application sync asks of a window: whether it is an application's window, its cleaned
// title, and the CoreWindow of a packaged application.
#include <windows.h>

#include <string>

namespace VMK {

// The class of a packaged application's content window.
inline constexpr wchar_t kCoreWindowClass[] = L"Windows.UI.Core.CoreWindow";

// WS_VISIBLE, not the desktop window, and minimised or with a rectangle of positive size.
bool IsVisibleAppWindow(HWND window);
// The title reduced to the text after its last "-" (trimmed), at most `capacity` characters
// with the terminator; false when the window has no title.
bool GetCleanWindowTitle(HWND window, wchar_t* buffer, size_t capacity);
// The same rule over a title text, for callers that hold one.
bool CleanWindowTitle(const std::wstring& title, std::wstring& out);
// The window itself or its first ancestor of the CoreWindow class, else its first child of that
// class; the found window replaces the argument.
bool FindCoreWindow(HWND& window);
// The first direct child of the CoreWindow class; null without one.
HWND FindCoreWindowChild(HWND window);

} // namespace VMK
