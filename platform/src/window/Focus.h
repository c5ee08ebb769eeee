#pragma once
// Internal to the window area: the keyboard focus, one window per thread of this process, as
// Windows keeps it in each thread's input state.
#include "WindowManager.h"

namespace win32::window {

// The thread's focus window, forgetting one that no longer exists; null for none.
HWND focusOf(DWORD threadId);
// The foreground window changed: a top-level window of this process that became active takes
// the focus unless it already holds it in itself or a child; the threads of the window that lost
// the activation lose their focus.
void focusFollowsActivation(HWND foreground);

} // namespace win32::window
