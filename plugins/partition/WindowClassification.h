#pragma once
// Which windows the partition handles: the windows whose drags snap, the windows offered in the
// window list and as drop sources, and what is known of a window's process.
#include <windows.h>

#include <initializer_list>

namespace VMK {

// Windows whose drags the dispatcher follows: visible top-level windows other than Explorer's
// taskbars and task-list thumbnails, and Office's floating frames (child windows).
bool isSnappableWindow(HWND window);
// Windows offered in the window list and as drop sources: not the desktop's own windows, the
// partition's own windows, buttons, or the packaged shell host's windows.
bool isPartitionable(HWND window);
// Office's floating frame (a child window) stands for its outermost ancestor; any other window
// for itself.
HWND topLevelWindowOf(HWND window);
// Whether the window's title (its first 299 characters) contains one of the texts.
bool titleContainsAny(HWND window, std::initializer_list<const wchar_t*> texts);
// Windows of the Autodesk programs, whose title-bar button must be topmost.
bool isAutodeskWindow(HWND window);
// The picture-in-picture windows of the maker's player, which the title-bar button and the
// panel place differently.
bool isPictureInPictureWindow(HWND window);
// The image path of a process into `buffer` of `size` characters (cut to fit, always ended);
// false when the process cannot be opened or the path read.
bool processImagePath(DWORD processId, wchar_t* buffer, DWORD size);

} // namespace VMK
