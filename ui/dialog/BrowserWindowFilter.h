#pragma once
// Keeps touch gestures from zooming or scrolling a dialog's page: the innermost window of the
// page view (the one that receives the page's input) gets a filter in front of its window
// procedure that swallows WM_GESTURE, WM_GESTURENOTIFY and WM_TOUCH. One process-wide table
// of filtered windows, shared by every HTML dialog and locked, as dialogs may live on
// different threads.
#include <windows.h>

namespace VMK {

// The innermost first child of `dialog` (the first child, then its first child, ...); null
// when the dialog has no child.
HWND InnermostFirstChild(HWND dialog);
// Installs the filter on the innermost first child of `dialog`; a window already filtered is
// left as it is.
void InstallBrowserWindowFilter(HWND dialog);
// Gives the innermost first child of `dialog` its own window procedure back.
void RemoveBrowserWindowFilter(HWND dialog);

} // namespace VMK
