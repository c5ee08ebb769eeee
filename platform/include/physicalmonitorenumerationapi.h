/*
 * Callers ask GetNumberOfPhysicalMonitorsFromHMONITOR for the count, size a PHYSICAL_MONITOR array
 * to it, fill it with GetPhysicalMonitorsFromHMONITOR, and end the handles with
 * DestroyPhysicalMonitors.
 */
#pragma once
// The physical monitors behind a display monitor handle (dxva2).
#include <windows.h>

#define PHYSICAL_MONITOR_DESCRIPTION_SIZE 128

#pragma pack(push, 1)
// Byte packing leaves no padding between the handle and the 128-character description.
typedef struct _PHYSICAL_MONITOR {
    HANDLE hPhysicalMonitor;
    WCHAR szPhysicalMonitorDescription[PHYSICAL_MONITOR_DESCRIPTION_SIZE];
} PHYSICAL_MONITOR, *LPPHYSICAL_MONITOR;
#pragma pack(pop)

BOOL WINAPI GetNumberOfPhysicalMonitorsFromHMONITOR(HMONITOR hMonitor, LPDWORD pdwNumberOfPhysicalMonitors);
BOOL WINAPI GetPhysicalMonitorsFromHMONITOR(HMONITOR hMonitor, DWORD dwPhysicalMonitorArraySize,
                                            LPPHYSICAL_MONITOR pPhysicalMonitorArray);
BOOL WINAPI DestroyPhysicalMonitor(HANDLE hMonitor);
BOOL WINAPI DestroyPhysicalMonitors(DWORD dwPhysicalMonitorArraySize, LPPHYSICAL_MONITOR pPhysicalMonitorArray);
