#pragma once
// What the user interface edits of the brand's feature hotkeys: the list of values each hotkey
// cycles through, each hotkey's switch, and display-mode changes that also set the monitor's
// scaling. A feature is an index 0 to 4: colour mode, crosshair, sniper, Darklift, sniper night
// vision; any other index is refused. Called on the main thread.
//
// A change that the settings do not take is undone: the answer tells why (refused with
// ERROR_INVALID_PARAMETER for an index that names no feature).
#include <SaveAnswer.h>

#include <windows.h>

#include <string>

namespace VMK {

class IDisplaySettings3 {
public:
    // Queues the mode change, with the monitor's scaling (VCP 0x86), on the displays plug-in's
    // thread; true when it was queued.
    virtual bool changeModeAsync(DWORD display, int width, int height, int refreshRate, int scaling) = 0;
    // Appends the value unless the list holds it already, and stores the lists after an append.
    virtual SaveAnswer addCycleValue(int feature, int value) = 0;
    // Removes the value's first occurrence and stores the lists.
    virtual SaveAnswer removeCycleValue(int feature, int value) = 0;
    // Switches the feature's hotkey on or off, and stores the switch.
    virtual SaveAnswer setHotkeyEnabled(int feature, bool enabled) = 0;
    // The feature's switch; false for a refused index.
    virtual bool isHotkeyEnabled(int feature, bool* enabled) = 0;
    // The list as it is stored: its decimal values joined by ",".
    virtual bool getCycleList(int feature, std::wstring& list) = 0;

protected:
    ~IDisplaySettings3() = default;
};

} // namespace VMK
