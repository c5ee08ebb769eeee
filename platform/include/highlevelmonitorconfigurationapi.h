/*
 * Each call takes a physical monitor handle from GetPhysicalMonitorsFromHMONITOR, not an HMONITOR,
 * and returns FALSE on failure.
 */
#pragma once
// Monitor settings by name rather than VCP code (dxva2): brightness, contrast, saving.
#include <windows.h>

#include "physicalmonitorenumerationapi.h"

// Reports the minimum, current and maximum; a value passed to SetMonitorBrightness lies in that
// range.
BOOL WINAPI GetMonitorBrightness(HANDLE hMonitor, LPDWORD pdwMinimumBrightness, LPDWORD pdwCurrentBrightness,
                                 LPDWORD pdwMaximumBrightness);
BOOL WINAPI SetMonitorBrightness(HANDLE hMonitor, DWORD dwNewBrightness);
BOOL WINAPI GetMonitorContrast(HANDLE hMonitor, LPDWORD pdwMinimumContrast, LPDWORD pdwCurrentContrast,
                               LPDWORD pdwMaximumContrast);
BOOL WINAPI SetMonitorContrast(HANDLE hMonitor, DWORD dwNewContrast);
BOOL WINAPI SaveCurrentMonitorSettings(HANDLE hMonitor);
