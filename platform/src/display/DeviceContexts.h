#pragma once
// Internal to the display area: the device contexts of displays, which the GDI object table
// keeps with every other device context.
#include "gdi/GdiObjects.h"

namespace win32::display {

using DeviceContext = win32::gdi::DeviceContext;

inline std::optional<DeviceContext> deviceContext(HDC dc)
{
    return win32::gdi::deviceContext(dc);
}

} // namespace win32::display
