#pragma once
// Internal to the window area: the touch screen reports to this process once it has a window.
namespace win32::window {

// Registers the process's listener with the machine's touch screen (idempotent).
void listenForTouch();

} // namespace win32::window
