#pragma once
// Internal to the display area: the device contexts CreateDC made for displays.
#include <windows.h>

#include <optional>
#include <string>

namespace win32::display {

struct DeviceContext {
    // "\\.\DISPLAYn", or empty for the whole screen ("DISPLAY"), whose gamma is the primary's.
    std::wstring gdiName;
};

std::optional<DeviceContext> deviceContext(HDC dc);

} // namespace win32::display
