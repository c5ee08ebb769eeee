/*
 * Defines both shared window handles, empty until their owners set them.
 */
#include "ProgramWindows.h"

namespace VMK {

std::atomic<HWND> g_hiddenWindow{nullptr};
std::atomic<HWND> g_mainDialogWindow{nullptr};

} // namespace VMK
