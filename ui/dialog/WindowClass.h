#pragma once
// Window classes of the dialog layer, registered once per process on first use.
#include <windows.h>

namespace VMK {

// True when the class exists now (registered before or just now).
bool ensureWindowClass(const wchar_t* name, WNDPROC procedure);

} // namespace VMK
