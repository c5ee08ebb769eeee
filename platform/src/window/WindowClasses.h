#pragma once
// Internal: looking up this process's window classes.
#include "WindowManager.h"

namespace win32::window {

// With kernel::lock() held: the class named (or identified by atom) for the instance; a class
// of another instance is found when none of this instance exists, as Windows finds it.
std::shared_ptr<WindowClass> findClassLocked(LPCWSTR nameOrAtom, HINSTANCE instance);

} // namespace win32::window
