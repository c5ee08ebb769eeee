#pragma once
// What Windows keeps about the display adapters and their drivers, read through SetupAPI: the
// same facts Windows' own WMI provider reports for its video controllers, without starting a
// graphics runtime in the program (a WMI or DXGI query can start one, which stays until the
// process ends).
#include <windows.h>
#include <setupapi.h>

#include <optional>
#include <string>

namespace VMK {

// A display adapter's device description; empty when it cannot be read.
std::wstring AdapterDeviceDescription(HDEVINFO devices, SP_DEVINFO_DATA& device);
// A text value of an adapter's driver key (or of its sub-key); a list gives its first string.
std::optional<std::wstring> AdapterDriverText(HKEY driverKey, const wchar_t* subKey, const wchar_t* name);

// The first present display adapter's description, and its driver's date ("DriverDate",
// M-D-YYYY) as a CIM datetime ("20240321000000.000000-000"), as WMI's Win32_VideoController
// gives both; empty texts for what cannot be read.
struct GraphicsDriverTexts {
    std::wstring description;
    std::wstring date;
};
GraphicsDriverTexts FirstGraphicsDriverTexts();

} // namespace VMK
