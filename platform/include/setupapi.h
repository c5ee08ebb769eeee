/*
 * A device set from SetupDiGetClassDevsW is walked by SetupDiEnumDeviceInfo with indices from 0
 * until it returns FALSE; each SP_DEVINFO_DATA names one device for the property and registry-key
 * calls. The set is freed with SetupDiDestroyDeviceInfoList.
 */
#pragma once
// Device installation (SetupAPI): the machine's display adapters, their properties and their
// driver keys.
#include <windows.h>

#include "devguid.h"

using HDEVINFO = PVOID;

// cbSize must be set to sizeof(SP_DEVINFO_DATA) before SetupDiEnumDeviceInfo fills the record.
struct SP_DEVINFO_DATA {
    DWORD cbSize;
    GUID ClassGuid;
    DWORD DevInst;
    ULONG_PTR Reserved;
};
using PSP_DEVINFO_DATA = SP_DEVINFO_DATA*;

// Flags combine: DIGCF_PRESENT limits the set to devices present now, and DIGCF_ALLCLASSES ignores
// the class GUID.
#define DIGCF_DEFAULT 0x00000001
#define DIGCF_PRESENT 0x00000002
#define DIGCF_ALLCLASSES 0x00000004
#define DIGCF_PROFILE 0x00000008
#define DIGCF_DEVICEINTERFACE 0x00000010

#define SPDRP_DEVICEDESC 0x00000000
#define SPDRP_HARDWAREID 0x00000001
#define SPDRP_COMPATIBLEIDS 0x00000002
#define SPDRP_SERVICE 0x00000004
#define SPDRP_CLASS 0x00000007
#define SPDRP_CLASSGUID 0x00000008
#define SPDRP_DRIVER 0x00000009
#define SPDRP_MFG 0x0000000B
#define SPDRP_FRIENDLYNAME 0x0000000C
#define SPDRP_LOCATION_INFORMATION 0x0000000D

#define DICS_FLAG_GLOBAL 0x00000001
#define DICS_FLAG_CONFIGSPECIFIC 0x00000002
#define DICS_FLAG_CONFIGGENERAL 0x00000004

#define DIREG_DEV 0x00000001
#define DIREG_DRV 0x00000002
#define DIREG_BOTH 0x00000004

HDEVINFO WINAPI SetupDiGetClassDevsW(const GUID* classGuid, PCWSTR enumerator, HWND parent, DWORD flags);
BOOL WINAPI SetupDiEnumDeviceInfo(HDEVINFO devices, DWORD memberIndex, PSP_DEVINFO_DATA device);
// Called first without a buffer to learn requiredSize in bytes, then again with a buffer that
// large; dataType reports the registry type, such as a multi-string for hardware ids.
BOOL WINAPI SetupDiGetDeviceRegistryPropertyW(HDEVINFO devices, PSP_DEVINFO_DATA device, DWORD property,
                                              PDWORD dataType, PBYTE buffer, DWORD bufferSize, PDWORD requiredSize);
BOOL WINAPI SetupDiGetDeviceRegistryPropertyA(HDEVINFO devices, PSP_DEVINFO_DATA device, DWORD property,
                                              PDWORD dataType, PBYTE buffer, DWORD bufferSize, PDWORD requiredSize);
HKEY WINAPI SetupDiOpenDevRegKey(HDEVINFO devices, PSP_DEVINFO_DATA device, DWORD scope, DWORD hardwareProfile,
                                 DWORD keyType, REGSAM access);
BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO devices);
#define SetupDiGetClassDevs SetupDiGetClassDevsW
#define SetupDiGetDeviceRegistryProperty SetupDiGetDeviceRegistryPropertyW
