/*
 * Each call takes a physical monitor handle. The capabilities come in two steps:
 * GetCapabilitiesStringLength gives the size in characters, then
 * CapabilitiesRequestAndCapabilitiesReply fills a buffer that large with ASCII text.
 */
#pragma once
// DDC/CI transactions with a physical monitor: VCP features, settings, capabilities (dxva2).
#include <windows.h>

#include "physicalmonitorenumerationapi.h"

// Tells whether a VCP code is momentary or a settable parameter with a current and maximum value.
typedef enum _MC_VCP_CODE_TYPE { MC_MOMENTARY, MC_SET_PARAMETER } MC_VCP_CODE_TYPE, *LPMC_VCP_CODE_TYPE;

BOOL WINAPI GetVCPFeatureAndVCPFeatureReply(HANDLE hMonitor, BYTE bVCPCode, LPMC_VCP_CODE_TYPE pvct,
                                            LPDWORD pdwCurrentValue, LPDWORD pdwMaximumValue);
BOOL WINAPI SetVCPFeature(HANDLE hMonitor, BYTE bVCPCode, DWORD dwNewValue);
BOOL WINAPI SaveCurrentSettings(HANDLE hMonitor);
BOOL WINAPI GetCapabilitiesStringLength(HANDLE hMonitor, LPDWORD pdwCapabilitiesStringLengthInCharacters);
BOOL WINAPI CapabilitiesRequestAndCapabilitiesReply(HANDLE hMonitor, LPSTR pszASCIICapabilitiesString,
                                                    DWORD dwCapabilitiesStringLengthInCharacters);
