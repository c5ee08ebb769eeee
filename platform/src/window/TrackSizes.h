#pragma once
// Internal to the window area: the sizes a window may take. WM_GETMINMAXINFO as the system fills
// it before a window's own handling (the documented defaults, the maximised place on the window's
// monitor), then what a simulated program's window answers itself; and the size a resizable
// window keeps when moved or placed, as DefWindowProc keeps it within its track sizes.
#include <windows.h>

#include <sim/DesktopWindow.h>

namespace win32::window {

MINMAXINFO minMaxInfoOf(const sim::DesktopWindow& window);
// The size a window ends up with when asked for `size`: within its track sizes when it has a
// sizing border, as asked otherwise.
SIZE fittedToTrackSize(const sim::DesktopWindow& window, SIZE size);

} // namespace win32::window
