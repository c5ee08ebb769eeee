#pragma once
// The program's two windows that other code posts to: the hidden main window (set by the
// start-up) and the main dialog (set and cleared by the dialog itself). Test a handle with
// IsWindow before posting to it.
#include <windows.h>

#include <atomic>

namespace VMK {

extern std::atomic<HWND> g_hiddenWindow;
extern std::atomic<HWND> g_mainDialogWindow;

} // namespace VMK
