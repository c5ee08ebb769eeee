#pragma once
// The system utilities as the user interface reaches them (cast from plug-in 38). Values cross
// on a scale of 0 to 100 (the page's sliders run from 1 to 100); a value outside it counts as
// its nearer end. The caller's thread, normally the main thread.
namespace VMK {

class ISystemUtilities {
public:
    virtual ~ISystemUtilities() = default;
    // Starts the Magnifier, or ends every running one; false when it could not be started.
    virtual bool setMagnifier(bool on) = 0;
    // Starts the On-Screen Keyboard, or closes the one started last here (never one that
    // another program started); false when it could not be started.
    virtual bool setOnScreenKeyboard(bool on) = 0;
    // The pointer speed (1 to 20 in Windows); false when Windows refused it (below 5).
    virtual bool setMouseSpeed(int value) = 0;
    // 0 is the slowest double click (5000 ms), 100 and above 90 the fastest (500 ms).
    virtual bool setDoubleClickSpeed(int value) = 0;
    // Lines per wheel notch, at least 1.
    virtual bool setWheelLines(int value) = 0;
    virtual bool getMouseSpeed(int* value) = 0;
    virtual bool getDoubleClickSpeed(int* value) = 0;
    virtual bool getWheelLines(int* value) = 0;
    virtual bool isOnScreenKeyboardRunning(bool* running) = 0;
    virtual bool isMagnifierRunning(bool* running) = 0;
};

} // namespace VMK
