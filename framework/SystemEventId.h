#pragma once
// The numbers of the system events. 12 to 14, 21 and 25 are never fired.

namespace VMK {

enum SystemEventId : int {
    kDisplayChanged = 1,          // WM_DISPLAYCHANGE
    kSessionChanged = 2,          // WM_WTSSESSION_CHANGE
    kPowerBroadcast = 3,          // WM_POWERBROADCAST
    kDpiChanged = 4,              // WM_DPICHANGED
    kApplicationMessage = 5,      // application messages 4025 to 4124
    kForegroundChanged = 6,       // WinEvent: foreground window changed
    kWindowDestroyed = 7,         // WinEvent: a visible window is being destroyed
    kWindowCreated = 8,           // WinEvent: window created
    kWindowLocationChanged = 9,   // WinEvent: window location changed
    kMoveSizeStarted = 10,        // WinEvent: move or size started
    kMoveSizeEnded = 11,          // WinEvent: move or size ended, more than 100 ms after the start
    kSettingChanged = 15,         // WM_SETTINGCHANGE
    kTimer = 16,                  // WM_TIMER: consumed by the product's timer jobs
    kPartitionCommand = 17,       // WM_COMMAND with an id from 0x3400 to 0x3720
    kHotkey = 18,                 // WM_HOTKEY
    kDeviceArrived = 19,          // device interface arrived (then kDeviceArrivedLate)
    kDeviceRemoved = 20,          // device interface removed (then kDeviceRemovedLate)
    kDeviceArrivedLate = 22,
    kDeviceRemovedLate = 23,
    kDisplayRotationChanged = 24, // fired by the pivot plug-in
};

} // namespace VMK
