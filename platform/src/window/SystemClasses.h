#pragma once
// Internal to the window area: the window classes the system provides, registered the first
// time a program creates a window of one (as the common controls' classes are).
#include <windows.h>

namespace win32::window {

// Registers the system class of this name; false when the name is no system class.
bool registerSystemClass(LPCWSTR name);

// Each family of system classes registers its own; false when the name is none of its.
bool registerTooltipClass(LPCWSTR name);
bool registerDialogClass(LPCWSTR name);

} // namespace win32::window
