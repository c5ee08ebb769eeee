// monovue-probe: prints, one JSON object per line, what Windows reports about the displays:
// adapters (display sources) with their modes, their monitors (with the EDID the registry keeps
// for each), the desktop's monitors and metrics, the display-configuration paths, and what each
// monitor answers over DDC/CI
// ("--vcp 10 12 60" reads those VCP codes, in hexadecimal, as well).
// "--displays" prints instead each display as the displays plug-in knows it, "--ddc" each
// display as the DDC/CI plug-in found it ("--ddc --sdk-backend": through the display SDK's DDC
// back end), "--sdk" each display the display SDK found.
#include <windows.h>

#include "DdcCiProbe.h"
#include "DdcProbe.h"
#include "DisplaysProbe.h"
#include "JsonLine.h"
#include "RegistryEdid.h"
#include "SdkProbe.h"

#include <cwchar>

#include <optional>
#include <string>
#include <vector>

namespace {

// Two coordinates as a JSON array, e.g. [1920,0].
std::string point(LONG x, LONG y)
{
    return "[" + std::to_string(x) + "," + std::to_string(y) + "]";
}

// Edges in the order left, top, right, bottom, e.g. [0,0,1920,1080].
std::string rect(const RECT& r)
{
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "]";
}

// dmDisplayOrientation counts quarter turns from 0 to 3, so times 90 gives degrees, e.g. DMDO_270
// (3) gives 270.
std::string modeJson(const DEVMODEW& mode)
{
    return "{\"width\":" + std::to_string(mode.dmPelsWidth) + ",\"height\":" + std::to_string(mode.dmPelsHeight) +
           ",\"bitsPerPixel\":" + std::to_string(mode.dmBitsPerPel) +
           ",\"frequency\":" + std::to_string(mode.dmDisplayFrequency) +
           ",\"position\":" + point(mode.dmPosition.x, mode.dmPosition.y) +
           ",\"orientation\":" + std::to_string(mode.dmDisplayOrientation * 90) + "}";
}

// which is ENUM_CURRENT_SETTINGS or ENUM_REGISTRY_SETTINGS; a failed query is written as JSON
// null.
std::string settingsJson(const wchar_t* device, DWORD which)
{
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    return EnumDisplaySettingsW(device, which, &mode) ? modeJson(mode) : "null";
}

// Every mode the adapter lists, as text like 1920x1080x32@60; the index walk stops at the first
// index EnumDisplaySettingsW rejects.
std::vector<std::wstring> modeList(const wchar_t* device)
{
    std::vector<std::wstring> modes;
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    for (DWORD i = 0; EnumDisplaySettingsW(device, i, &mode); ++i)
        modes.push_back(std::to_wstring(mode.dmPelsWidth) + L"x" + std::to_wstring(mode.dmPelsHeight) + L"x" +
                        std::to_wstring(mode.dmBitsPerPel) + L"@" + std::to_wstring(mode.dmDisplayFrequency));
    return modes;
}

void printMonitors(const DISPLAY_DEVICEW& adapter)
{
    DISPLAY_DEVICEW monitor{};
    monitor.cb = sizeof(monitor);
    // Monitors are enumerated under the adapter's device name, reusing one structure whose cb is
    // set once.
    for (DWORD j = 0; EnumDisplayDevicesW(adapter.DeviceName, j, &monitor, 0); ++j) {
        // A second query with EDD_GET_DEVICE_INTERFACE_NAME puts the interface path into DeviceID,
        // so it gets its own structure and the plain DeviceID stays intact for deviceId.
        DISPLAY_DEVICEW withInterface{};
        withInterface.cb = sizeof(withInterface);
        const bool haveInterface =
            EnumDisplayDevicesW(adapter.DeviceName, j, &withInterface, EDD_GET_DEVICE_INTERFACE_NAME);
        // Looked up by the monitor's plain DeviceID; no registry entry leaves registryKey empty
        // and edid null.
        const std::optional<RegistryEdid> registry = readRegistryEdid(monitor.DeviceID);
        JsonLine()
            .text("kind", L"monitor")
            .text("adapter", adapter.DeviceName)
            .text("device", monitor.DeviceName)
            .text("description", monitor.DeviceString)
            .number("stateFlags", monitor.StateFlags)
            .boolean("active", monitor.StateFlags & DISPLAY_DEVICE_ACTIVE)
            .text("deviceId", monitor.DeviceID)
            .text("interface", haveInterface ? withInterface.DeviceID : L"")
            .text("deviceKey", monitor.DeviceKey)
            .text("registryKey", registry ? registry->instanceKey : L"")
            .raw("edid", registry && registry->edid ? JsonLine::quote(hexBytes(*registry->edid)) : "null")
            .print();
    }
}

void printAdapters()
{
    DISPLAY_DEVICEW adapter{};
    adapter.cb = sizeof(adapter);
    // Adapters are numbered by index until EnumDisplayDevicesW fails; each adapter's line is
    // followed right away by its monitors' lines.
    for (DWORD i = 0; EnumDisplayDevicesW(nullptr, i, &adapter, 0); ++i) {
        JsonLine()
            .text("kind", L"adapter")
            .number("index", i)
            .text("device", adapter.DeviceName)
            .text("description", adapter.DeviceString)
            .number("stateFlags", adapter.StateFlags)
            .boolean("attached", adapter.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)
            .boolean("primary", adapter.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE)
            .text("deviceId", adapter.DeviceID)
            .text("deviceKey", adapter.DeviceKey)
            .raw("current", settingsJson(adapter.DeviceName, ENUM_CURRENT_SETTINGS))
            .raw("registry", settingsJson(adapter.DeviceName, ENUM_REGISTRY_SETTINGS))
            .texts("modes", modeList(adapter.DeviceName))
            .print();
        printMonitors(adapter);
    }
}

// Callback for EnumDisplayMonitors: one screen line per monitor in virtual-screen coordinates;
// returning TRUE after an error keeps the enumeration going.
BOOL CALLBACK printScreen(HMONITOR handle, HDC, LPRECT, LPARAM)
{
    MONITORINFOEXW info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(handle, &info)) {
        JsonLine().text("kind", L"error").text("call", L"GetMonitorInfoW").number("error", GetLastError()).print();
        return TRUE;
    }
    JsonLine()
        .text("kind", L"screen")
        .text("device", info.szDevice)
        .raw("monitor", rect(info.rcMonitor))
        .raw("work", rect(info.rcWork))
        .boolean("primary", info.dwFlags & MONITORINFOF_PRIMARY)
        .print();
    return TRUE;
}

// virtualScreen turns origin and size into right and bottom edges, e.g. origin (-1920,0) and size
// 3840x1080 give [-1920,0,1920,1080].
void printMetrics()
{
    JsonLine()
        .text("kind", L"metrics")
        .raw("screen", point(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)))
        .raw("virtualScreen", rect(RECT{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                                        GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                                        GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)}))
        .number("monitors", GetSystemMetrics(SM_CMONITORS))
        .print();
}

void printPaths()
{
    UINT32 pathCount = 0, modeCount = 0;
    // QDC_ALL_PATHS takes inactive paths as well as active ones; the sizes from this call size the
    // buffers for QueryDisplayConfig.
    LONG result = GetDisplayConfigBufferSizes(QDC_ALL_PATHS, &pathCount, &modeCount);
    std::vector<DISPLAYCONFIG_PATH_INFO> paths(pathCount);
    std::vector<DISPLAYCONFIG_MODE_INFO> modes(modeCount);
    if (result == ERROR_SUCCESS)
        result = QueryDisplayConfig(QDC_ALL_PATHS, &pathCount, paths.data(), &modeCount, modes.data(), nullptr);
    // Either call's failure is printed with its LONG result, since these calls return error codes
    // rather than setting the last error.
    if (result != ERROR_SUCCESS) {
        JsonLine().text("kind", L"error").text("call", L"QueryDisplayConfig").number("error", result).print();
        return;
    }
    for (UINT32 p = 0; p < pathCount; ++p) {
        const DISPLAYCONFIG_PATH_INFO& path = paths[p];
        DISPLAYCONFIG_SOURCE_DEVICE_NAME source{};
        source.header = {DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME, sizeof(source), path.sourceInfo.adapterId,
                         path.sourceInfo.id};
        DISPLAYCONFIG_TARGET_DEVICE_NAME target{};
        target.header = {DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_NAME, sizeof(target), path.targetInfo.adapterId,
                         path.targetInfo.id};
        // Both names must resolve; otherwise all three name fields of the path are written empty.
        const bool named = DisplayConfigGetDeviceInfo(&source.header) == ERROR_SUCCESS &&
                           DisplayConfigGetDeviceInfo(&target.header) == ERROR_SUCCESS;
        JsonLine line;
        line.text("kind", L"path")
            .boolean("active", path.flags & DISPLAYCONFIG_PATH_ACTIVE)
            .text("source", named ? source.viewGdiDeviceName : L"")
            .number("sourceId", path.sourceInfo.id)
            .number("targetId", path.targetInfo.id)
            .text("monitor", named ? target.monitorFriendlyDeviceName : L"")
            .text("monitorPath", named ? target.monitorDevicePath : L"")
            .number("outputTechnology", static_cast<LONG>(path.targetInfo.outputTechnology))
            .boolean("targetAvailable", path.targetInfo.targetAvailable)
            .number("rotation", path.targetInfo.rotation);
        // A path without a mode carries an out-of-range index
        // (DISPLAYCONFIG_PATH_MODE_IDX_INVALID), so comparing with modeCount leaves those keys
        // out.
        if (path.sourceInfo.modeInfoIdx < modeCount) {
            const DISPLAYCONFIG_SOURCE_MODE& mode = modes[path.sourceInfo.modeInfoIdx].sourceMode;
            line.raw("position", point(mode.position.x, mode.position.y))
                .raw("desktop", point(LONG(mode.width), LONG(mode.height)));
        }
        if (path.targetInfo.modeInfoIdx < modeCount) {
            const DISPLAYCONFIG_VIDEO_SIGNAL_INFO& signal = modes[path.targetInfo.modeInfoIdx].targetMode.targetVideoSignalInfo;
            line.raw("signal", point(LONG(signal.activeSize.cx), LONG(signal.activeSize.cy)))
                .number("refresh", signal.vSyncFreq.Denominator ? signal.vSyncFreq.Numerator / signal.vSyncFreq.Denominator : 0);
        }
        line.print();
    }
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // Each alternative mode must be the whole command line; any other arguments go to the VCP-code
    // parsing below.
    if (argc == 2 && std::wcscmp(argv[1], L"--displays") == 0)
        return printDisplays();
    if (argc == 2 && std::wcscmp(argv[1], L"--ddc") == 0)
        return printDdc(false);
    if (argc == 3 && std::wcscmp(argv[1], L"--ddc") == 0 && std::wcscmp(argv[2], L"--sdk-backend") == 0)
        return printDdc(true);
    if (argc == 2 && std::wcscmp(argv[1], L"--sdk") == 0)
        return printSdk();
    std::vector<BYTE> codes;
    for (int i = 1; i < argc; ++i) {
        // --vcp may appear anywhere and is skipped; every other argument must be a hexadecimal
        // code, so codes given without --vcp are read too.
        if (std::wcscmp(argv[i], L"--vcp") == 0)
            continue;
        wchar_t* end = nullptr;
        const unsigned long code = std::wcstoul(argv[i], &end, 16);
        // The whole argument must parse and fit in a byte, e.g. "10" gives 0x10, while "1G" or
        // "100" exit with code 2 before anything is printed.
        if (*end != L'\0' || code > 0xFF) {
            std::fprintf(stderr, "monovue-probe: \"%ls\" is not a VCP code (hexadecimal, 00 to FF)\n", argv[i]);
            return 2;
        }
        codes.push_back(static_cast<BYTE>(code));
    }
    // Output order: adapters each with their monitors, then screens, metrics, paths and finally
    // the DDC/CI lines.
    printAdapters();
    if (!EnumDisplayMonitors(nullptr, nullptr, printScreen, 0))
        JsonLine().text("kind", L"error").text("call", L"EnumDisplayMonitors").number("error", GetLastError()).print();
    printMetrics();
    printPaths();
    printDdcCi(codes);
    return 0;
}
