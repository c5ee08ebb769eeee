/*
 * Prints one JSON line for each physical monitor reached through the dxva2 monitor-configuration
 * API. printDdcCi enumerates the desktop's monitors and hands the code list to probeMonitor
 * through the callback's LPARAM. probeMonitor expands each HMONITOR into its physical monitors and
 * calls printPhysical. printPhysical asks each monitor for its capabilities string, its VCP
 * version and every requested VCP code. A failing call becomes an error number in the output
 * rather than stopping the enumeration.
 */
#include "DdcCiProbe.h"

#include "JsonLine.h"

#include <LowLevelMonitorConfiguration.h>

#include <cstdio>
#include <string>

namespace {

std::string errorJson(DWORD error)
{
    return "{\"error\":" + std::to_string(error) + "}";
}

std::string vcpJson(HANDLE monitor, BYTE code)
{
    // type and the two values are read only when the call succeeds; momentary is true only for
    // MC_MOMENTARY codes.
    MC_VCP_CODE_TYPE type = MC_SET_PARAMETER;
    DWORD current = 0, maximum = 0;
    if (!GetVCPFeatureAndVCPFeatureReply(monitor, code, &type, &current, &maximum))
        return errorJson(GetLastError());
    return "{\"current\":" + std::to_string(current) + ",\"maximum\":" + std::to_string(maximum) +
           ",\"momentary\":" + (type == MC_MOMENTARY ? "true" : "false") + "}";
}

void printPhysical(const wchar_t* device, const PHYSICAL_MONITOR& physical, const std::vector<BYTE>& codes)
{
    JsonLine line;
    line.text("kind", L"ddcci").text("device", device).text("physical", physical.szPhysicalMonitorDescription);
    DWORD length = 0;
    std::string capabilities;
    if (GetCapabilitiesStringLength(physical.hPhysicalMonitor, &length)) {
        // Taken through c_str(), the string ends at the first zero byte the monitor wrote rather
        // than at length.
        std::string text(length, '\0');
        if (CapabilitiesRequestAndCapabilitiesReply(physical.hPhysicalMonitor, text.data(), length))
            capabilities = text.c_str();
        else
            line.number("capabilitiesError", GetLastError());
    } else {
        line.number("capabilitiesError", GetLastError());
    }
    // The capabilities string is ASCII; each byte becomes one character as sent.
    line.text("capabilities", std::wstring(capabilities.begin(), capabilities.end()));
    // 0xDF is read like any other code but printed under its own key, outside vcp.
    line.raw("vcpVersion", vcpJson(physical.hPhysicalMonitor, 0xDF));
    std::string values = "{";
    for (BYTE code : codes) {
        char key[8];
        // Two upper-case hex digits, e.g. code 16 gives key "10", the same form the codes take on
        // the command line.
        std::snprintf(key, sizeof key, "%02X", code);
        values += std::string(values.size() > 1 ? "," : "") + "\"" + key + "\":" + vcpJson(physical.hPhysicalMonitor, code);
    }
    line.raw("vcp", values + "}");
    line.print();
}

BOOL CALLBACK probeMonitor(HMONITOR handle, HDC, LPRECT, LPARAM context)
{
    // context holds the address of printDdcCi's code vector, which lives until the synchronous
    // enumeration returns.
    const auto& codes = *reinterpret_cast<const std::vector<BYTE>*>(context);
    MONITORINFOEXW info{};
    info.cbSize = sizeof(info);
    // A failed lookup leaves the device name empty instead of skipping the monitor.
    if (!GetMonitorInfoW(handle, &info))
        info.szDevice[0] = L'\0';
    DWORD count = 0;
    if (!GetNumberOfPhysicalMonitorsFromHMONITOR(handle, &count)) {
        JsonLine().text("kind", L"error").text("call", L"GetNumberOfPhysicalMonitorsFromHMONITOR")
            .number("error", GetLastError()).print();
        // Returning TRUE after an error lets the enumeration go on to the next monitor.
        return TRUE;
    }
    std::vector<PHYSICAL_MONITOR> physical(count);
    if (!GetPhysicalMonitorsFromHMONITOR(handle, count, physical.data())) {
        JsonLine().text("kind", L"error").text("call", L"GetPhysicalMonitorsFromHMONITOR")
            .number("error", GetLastError()).print();
        return TRUE;
    }
    for (const PHYSICAL_MONITOR& monitor : physical)
        printPhysical(info.szDevice, monitor, codes);
    // Releases the physical handles once every one of them has been printed.
    DestroyPhysicalMonitors(count, physical.data());
    return TRUE;
}

} // namespace

void printDdcCi(const std::vector<BYTE>& codes)
{
    if (!EnumDisplayMonitors(nullptr, nullptr, probeMonitor, reinterpret_cast<LPARAM>(&codes)))
        JsonLine().text("kind", L"error").text("call", L"EnumDisplayMonitors").number("error", GetLastError()).print();
}
