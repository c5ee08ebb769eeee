#pragma once
// One monitor as the display SDK sees it. The display system's map owns the displays (shared);
// a display knows its driver family, its record in the shared display cache and the Windows
// display source that shows it.
#include <windows.h>

namespace VMKSDK {

class IDisplay {
public:
    virtual ~IDisplay() = default;
    // The index (0 to 8) of the display's record in the shared display cache.
    virtual int GetDisplayIndex() = 0;
    // The driver family (DriverType).
    virtual int GetDriverType() = 0;
    // Copies the Windows display device name ("\\.\DISPLAY1") into `buffer` of `length` bytes;
    // false when the display has none.
    virtual BOOL GetDeviceName(char* buffer, int length) = 0;
};

} // namespace VMKSDK
