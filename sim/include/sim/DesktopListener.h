#pragma once
// How the simulated desktop reaches the program running on it. The platform layer registers
// one listener; the desktop calls it without holding any lock of its own, on the thread that
// caused the event (a test, or a platform call that changed a window).
#include "sim/DesktopWindow.h"
#include "sim/SystemBroadcast.h"
#include "sim/UserInput.h"

#include <cstdint>

namespace sim {

class DesktopListener {
public:
    virtual ~DesktopListener() = default;
    // A WinEvent of any window, the program's own included.
    virtual void winEvent(const WinEventRecord& record) = 0;
    // A system broadcast; delivered before the call returns (or given up on as Windows gives
    // up on a hung program). Returns false when a window refused (WM_QUERYENDSESSION).
    virtual bool broadcast(const SystemBroadcast& broadcast) = 0;
    // A hotkey the program claimed (Desktop::claimHotkey) was pressed.
    virtual void hotkeyPressed(uint64_t token) = 0;
    // The user moved the pointer or pressed or released a button. Returns whether the program
    // took it: a window of the program holds the mouse capture or lies under the point. What
    // the program leaves goes to the simulated program under the point.
    virtual bool pointerInput(const PointerInput& input) = 0;
    // The user pressed or released a key; it goes to the program's focus window when one of its
    // windows is the foreground window.
    virtual void keyInput(const KeyInput& input) = 0;
};

} // namespace sim
