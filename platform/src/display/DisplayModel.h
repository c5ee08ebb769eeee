#pragma once
// Internal to the display area: the machine's displays as Windows names them (device names,
// device ids, registry keys, monitor handles) and the text copies the display records need.
#include <windows.h>

#include <sim/DisplayState.h>
#include <sim/Displays.h>

#include <optional>
#include <string>
#include <string_view>

namespace win32::display {

// The display part of the current machine.
sim::Displays& displays();

// Copies text into a fixed record field, cut to fit and always terminated. The narrow form
// writes the machine's ANSI code page (UTF-8) and never cuts a character in half.
void copyText(WCHAR* target, size_t capacity, std::wstring_view text);
void copyText(CHAR* target, size_t capacity, std::wstring_view text);

// The source a device name names: "\\.\DISPLAYn", or the primary source for none.
std::optional<size_t> sourceNamed(const sim::DisplayState& state, LPCWSTR deviceName);

// "\\.\DISPLAY1\Monitor0": the n-th monitor listed under a source.
std::wstring monitorDeviceName(const sim::DisplaySource& source, size_t index);
// "MONITOR\DEL40EE\{4d36e96e-...}\0001".
std::wstring monitorDeviceId(const sim::DisplayMonitor& monitor);
// "\\?\DISPLAY#DEL40EE#5&2a8d8b8c&0&UID4352#{e6f07b5f-...}": the monitor's device interface.
std::wstring monitorInterfacePath(const sim::DisplayMonitor& monitor);
// "\Registry\Machine\System\CurrentControlSet\Control\Class\{4d36e96e-...}\0001".
std::wstring monitorDeviceKey(const sim::DisplayMonitor& monitor);
// "\Registry\Machine\System\CurrentControlSet\Control\Video\{GUID}\0000".
std::wstring sourceDeviceKey(const sim::DisplayAdapter& adapter, const sim::DisplaySource& source);
// "\\?\PCI#VEN_10DE&DEV_2504&SUBSYS_...#...#{5b45201d-...}": the adapter's device interface.
std::wstring adapterInterfacePath(const sim::DisplayAdapter& adapter);

// The desktop rectangle of a source.
RECT desktopRect(const sim::SourceSettings& settings);

// Monitor handles name attached sources (one handle for a clone group, as on Windows).
HMONITOR monitorHandle(size_t source);
// The attached source a handle names, or none.
std::optional<size_t> sourceOfHandle(const sim::DisplayState& state, HMONITOR monitor);

} // namespace win32::display
