/*
 * Declares the display side of the Win32 surface: adapters and monitors by enumeration, display
 * modes read and set through DEVMODE, monitor rectangles and screen metrics, and the
 * display-configuration (CCD) paths and modes. Each wide structure has a narrow twin that differs
 * only in character width, and under UNICODE the generic names map to the W forms. CCD calls run
 * in order: GetDisplayConfigBufferSizes gives the counts, the caller allocates path and mode
 * arrays of those sizes, QueryDisplayConfig fills them, and each path refers into the mode array
 * by index. The static asserts pin the sizes those arrays are allocated by.
 */
#pragma once
// Display devices and settings, monitors, the screen's system metrics and the
// display-configuration (CCD) API.
#include "win32/types.h"

// Character count of the device-name buffers dmDeviceName, szDevice and viewGdiDeviceName;
// DISPLAY_DEVICE's DeviceName holds the same 32 written as a literal.
#define CCHDEVICENAME 32
#define CCHFORMNAME 32

// ---- Display devices ----

struct DISPLAY_DEVICEW {
    // Set by the caller to sizeof the structure before EnumDisplayDevices is called.
    DWORD cb;
    WCHAR DeviceName[32];
    WCHAR DeviceString[128];
    // Read with the adapter flags or the monitor flags below, depending on which kind of entry was
    // enumerated; DISPLAY_DEVICE_ACTIVE and DISPLAY_DEVICE_ATTACHED_TO_DESKTOP are both bit 1, so
    // the kind decides the meaning.
    DWORD StateFlags;
    WCHAR DeviceID[128];
    WCHAR DeviceKey[128];
};
using PDISPLAY_DEVICEW = DISPLAY_DEVICEW*;
using LPDISPLAY_DEVICEW = DISPLAY_DEVICEW*;
struct DISPLAY_DEVICEA {
    DWORD cb;
    CHAR DeviceName[32];
    CHAR DeviceString[128];
    DWORD StateFlags;
    CHAR DeviceID[128];
    CHAR DeviceKey[128];
};
using PDISPLAY_DEVICEA = DISPLAY_DEVICEA*;
using LPDISPLAY_DEVICEA = DISPLAY_DEVICEA*;

// StateFlags of an adapter (display source).
#define DISPLAY_DEVICE_ATTACHED_TO_DESKTOP 0x00000001
#define DISPLAY_DEVICE_MULTI_DRIVER 0x00000002
#define DISPLAY_DEVICE_PRIMARY_DEVICE 0x00000004
#define DISPLAY_DEVICE_MIRRORING_DRIVER 0x00000008
#define DISPLAY_DEVICE_VGA_COMPATIBLE 0x00000010
#define DISPLAY_DEVICE_REMOVABLE 0x00000020
#define DISPLAY_DEVICE_ACC_DRIVER 0x00000040
#define DISPLAY_DEVICE_TS_COMPATIBLE 0x00200000
#define DISPLAY_DEVICE_UNSAFE_MODES_ON 0x00080000
#define DISPLAY_DEVICE_RDPUDD 0x01000000
#define DISPLAY_DEVICE_DISCONNECT 0x02000000
#define DISPLAY_DEVICE_REMOTE 0x04000000
#define DISPLAY_DEVICE_MODESPRUNED 0x08000000
// StateFlags of a monitor.
#define DISPLAY_DEVICE_ACTIVE 0x00000001
#define DISPLAY_DEVICE_ATTACHED 0x00000002

// EnumDisplayDevices: DeviceID of a monitor as its device interface path.
#define EDD_GET_DEVICE_INTERFACE_NAME 0x00000001

// A null device enumerates adapters; passing an adapter's DeviceName enumerates that adapter's
// monitors. deviceIndex counts up from 0 until the call returns FALSE.
BOOL WINAPI EnumDisplayDevicesW(LPCWSTR device, DWORD deviceIndex, PDISPLAY_DEVICEW displayDevice, DWORD flags);
BOOL WINAPI EnumDisplayDevicesA(LPCSTR device, DWORD deviceIndex, PDISPLAY_DEVICEA displayDevice, DWORD flags);

// ---- Display settings ----

struct DEVMODEW {
    WCHAR dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    // Set by the caller to sizeof(DEVMODEW); dmDriverExtra counts any driver bytes that follow the
    // structure.
    WORD dmSize;
    WORD dmDriverExtra;
    // Tells which members hold values. A mode change reads only the flagged ones: setting a
    // resolution takes DM_PELSWIDTH | DM_PELSHEIGHT with dmPelsWidth and dmPelsHeight filled.
    DWORD dmFields;
    // The printer and display views share the same 16 bytes: dmPosition overlays dmOrientation
    // through dmPaperWidth, dmDisplayOrientation overlays dmScale and dmCopies, and
    // dmDisplayFixedOutput overlays dmDefaultSource and dmPrintQuality, so writing one view
    // changes the other.
    union {
        struct {
            short dmOrientation;
            short dmPaperSize;
            short dmPaperLength;
            short dmPaperWidth;
            short dmScale;
            short dmCopies;
            short dmDefaultSource;
            short dmPrintQuality;
        };
        struct {
            POINTL dmPosition;
            DWORD dmDisplayOrientation;
            DWORD dmDisplayFixedOutput;
        };
    };
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    WCHAR dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    // dmDisplayFlags and dmNup share one DWORD; DM_INTERLACED is a bit of dmDisplayFlags.
    union {
        DWORD dmDisplayFlags;
        DWORD dmNup;
    };
    // Refresh rate in hertz, read when DM_DISPLAYFREQUENCY is set in dmFields.
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
using PDEVMODEW = DEVMODEW*;
using LPDEVMODEW = DEVMODEW*;

// Same field order as DEVMODEW, with CHAR in place of WCHAR in dmDeviceName and dmFormName, so the
// two structures differ in size and dmSize tells them apart.
struct DEVMODEA {
    CHAR dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    union {
        struct {
            short dmOrientation;
            short dmPaperSize;
            short dmPaperLength;
            short dmPaperWidth;
            short dmScale;
            short dmCopies;
            short dmDefaultSource;
            short dmPrintQuality;
        };
        struct {
            POINTL dmPosition;
            DWORD dmDisplayOrientation;
            DWORD dmDisplayFixedOutput;
        };
    };
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    CHAR dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    union {
        DWORD dmDisplayFlags;
        DWORD dmNup;
    };
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
using PDEVMODEA = DEVMODEA*;
using LPDEVMODEA = DEVMODEA*;

// Value for dmSpecVersion.
#define DM_SPECVERSION 0x0401
// dmFields.
#define DM_ORIENTATION 0x00000001
#define DM_POSITION 0x00000020
#define DM_DISPLAYORIENTATION 0x00000080
#define DM_LOGPIXELS 0x00020000
#define DM_BITSPERPEL 0x00040000
#define DM_PELSWIDTH 0x00080000
#define DM_PELSHEIGHT 0x00100000
#define DM_DISPLAYFLAGS 0x00200000
#define DM_DISPLAYFREQUENCY 0x00400000
#define DM_DISPLAYFIXEDOUTPUT 0x20000000
// dmDisplayOrientation.
#define DMDO_DEFAULT 0
#define DMDO_90 1
#define DMDO_180 2
#define DMDO_270 3
// dmDisplayFixedOutput.
#define DMDFO_DEFAULT 0
#define DMDFO_STRETCH 1
#define DMDFO_CENTER 2
// dmDisplayFlags.
#define DM_INTERLACED 0x00000002

// Mode numbers of EnumDisplaySettings besides the index of a mode.
#define ENUM_CURRENT_SETTINGS (static_cast<DWORD>(-1))
// Ordinary mode numbers run 0, 1, 2, ... until EnumDisplaySettings returns FALSE; these two,
// 0xFFFFFFFF and 0xFFFFFFFE as DWORDs, ask for the current mode and the mode stored in the
// registry instead.
#define ENUM_REGISTRY_SETTINGS (static_cast<DWORD>(-2))
// EnumDisplaySettingsEx flags.
#define EDS_RAWMODE 0x00000002
#define EDS_ROTATEDMODE 0x00000004

// ChangeDisplaySettings flags.
#define CDS_UPDATEREGISTRY 0x00000001
// Checks that the mode could be set without setting it.
#define CDS_TEST 0x00000002
#define CDS_FULLSCREEN 0x00000004
#define CDS_GLOBAL 0x00000008
#define CDS_SET_PRIMARY 0x00000010
#define CDS_VIDEOPARAMETERS 0x00000020
#define CDS_ENABLE_UNSAFE_MODES 0x00000100
#define CDS_DISABLE_UNSAFE_MODES 0x00000200
// With CDS_UPDATEREGISTRY, stores the settings without applying them, so several displays can be
// changed before one final call applies them all.
#define CDS_NORESET 0x10000000
#define CDS_RESET_EX 0x20000000
#define CDS_RESET 0x40000000
// ChangeDisplaySettings answers.
#define DISP_CHANGE_SUCCESSFUL 0
// Only DISP_CHANGE_SUCCESSFUL is a complete success; 1 means the change needs a restart, and every
// negative value is a failure.
#define DISP_CHANGE_RESTART 1
#define DISP_CHANGE_FAILED (-1)
#define DISP_CHANGE_BADMODE (-2)
#define DISP_CHANGE_NOTUPDATED (-3)
#define DISP_CHANGE_BADFLAGS (-4)
#define DISP_CHANGE_BADPARAM (-5)
#define DISP_CHANGE_BADDUALVIEW (-6)

// A null deviceName reads the display of the calling thread; otherwise it is a DeviceName from
// EnumDisplayDevices.
BOOL WINAPI EnumDisplaySettingsW(LPCWSTR deviceName, DWORD modeNumber, DEVMODEW* devMode);
BOOL WINAPI EnumDisplaySettingsA(LPCSTR deviceName, DWORD modeNumber, DEVMODEA* devMode);
BOOL WINAPI EnumDisplaySettingsExW(LPCWSTR deviceName, DWORD modeNumber, DEVMODEW* devMode, DWORD flags);
BOOL WINAPI EnumDisplaySettingsExA(LPCSTR deviceName, DWORD modeNumber, DEVMODEA* devMode, DWORD flags);
LONG WINAPI ChangeDisplaySettingsW(DEVMODEW* devMode, DWORD flags);
// parameter carries video parameters only when CDS_VIDEOPARAMETERS is set.
LONG WINAPI ChangeDisplaySettingsExW(LPCWSTR deviceName, DEVMODEW* devMode, HWND window, DWORD flags, LPVOID parameter);

// ---- Monitors ----

struct MONITORINFO {
    // Set to sizeof(MONITORINFO), or to sizeof(MONITORINFOEXW) to also receive szDevice.
    DWORD cbSize;
    // rcMonitor is the whole monitor and rcWork the part left after the taskbar and other reserved
    // areas, both in virtual-screen coordinates, so they can be negative.
    RECT rcMonitor;
    RECT rcWork;
    // MONITORINFOF_PRIMARY marks the primary monitor.
    DWORD dwFlags;
};
using LPMONITORINFO = MONITORINFO*;
// Derives from MONITORINFO so its address passes as LPMONITORINFO to GetMonitorInfo; cbSize tells
// the call the extra name field is present.
struct MONITORINFOEXW : MONITORINFO {
    WCHAR szDevice[CCHDEVICENAME];
};
using LPMONITORINFOEXW = MONITORINFOEXW*;
struct MONITORINFOEXA : MONITORINFO {
    CHAR szDevice[CCHDEVICENAME];
};
using LPMONITORINFOEXA = MONITORINFOEXA*;

#define MONITORINFOF_PRIMARY 0x00000001
// What MonitorFromPoint, MonitorFromRect and MonitorFromWindow return when no monitor holds the
// point, rectangle or window: null, the primary monitor, or the closest monitor.
#define MONITOR_DEFAULTTONULL 0x00000000
#define MONITOR_DEFAULTTOPRIMARY 0x00000001
#define MONITOR_DEFAULTTONEAREST 0x00000002

using MONITORENUMPROC = BOOL(CALLBACK*)(HMONITOR monitor, HDC dc, LPRECT rect, LPARAM data);

// Calls the callback once per monitor meeting clip (and dc, when one is given), passing data
// through unchanged; the enumeration stops when the callback returns FALSE.
BOOL WINAPI EnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC callback, LPARAM data);
BOOL WINAPI GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info);
BOOL WINAPI GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info);
HMONITOR WINAPI MonitorFromPoint(POINT point, DWORD flags);
HMONITOR WINAPI MonitorFromRect(LPCRECT rect, DWORD flags);
HMONITOR WINAPI MonitorFromWindow(HWND window, DWORD flags);

// ---- System metrics of the screen ----

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXSMICON 49
#define SM_CYSMICON 50
// The virtual screen covers every monitor and can start left of or above the primary. Example: a
// 1920-wide primary at the origin and a 1280-wide monitor placed to its left give
// SM_XVIRTUALSCREEN -1280 and SM_CXVIRTUALSCREEN 3200.
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXMAXTRACK 59
#define SM_CYMAXTRACK 60
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
#define SM_SAMEDISPLAYFORMAT 81

int WINAPI GetSystemMetrics(int index);

// ---- System parameters ----

#define SPI_SETWORKAREA 0x002F
#define SPI_GETWORKAREA 0x0030

// SPI_GETWORKAREA: the primary monitor's work area (a RECT at `param`).
BOOL WINAPI SystemParametersInfoW(UINT action, UINT uiParam, PVOID param, UINT winIni);

// ---- Display configuration (CCD) ----

struct DISPLAYCONFIG_RATIONAL {
    // Frequencies as fractions: 60000/1001 is about 59.94 Hz.
    UINT32 Numerator;
    UINT32 Denominator;
};
struct DISPLAYCONFIG_2DREGION {
    UINT32 cx;
    UINT32 cy;
};

// UINT32 as the underlying type keeps the field four bytes wide and lets 0xFFFFFFFF and 0x80000000
// fit.
enum DISPLAYCONFIG_VIDEO_OUTPUT_TECHNOLOGY : UINT32 {
    DISPLAYCONFIG_OUTPUT_TECHNOLOGY_OTHER = 0xFFFFFFFF,
    DISPLAYCONFIG_OUTPUT_TECHNOLOGY_HD15 = 0,
    DISPLAYCONFIG_OUTPUT_TECHNOLOGY_SVIDEO = 1,
    DISPLAYCONFIG_OUTPUT_TECHNOLOGY_COMPOSITE_VIDEO = 2,
    DISPLAYCONFIG_OUTPUT_TECHNOLOGY_COMPONENT_VIDEO = 3,
    DISPLAYCONFIG_OUTPUT_TECHNOLOGY_DVI = 4,
    DISPLAYCONFIG_OUTPUT_TECHNOLOGY_HDMI = 5,
    DISPLAYCONFIG_OUTPUT_TECHNOLOGY_LVDS = 6,
    DISPLAYCONFIG_OUTPUT_TECHNOLOGY_D_JPN = 8,
    DISPLAYCONFIG_OUTPUT_TECHNOLOGY_SDI = 9,
    DISPLAYCONFIG_OUTPUT_TECHNOLOGY_DISPLAYPORT_EXTERNAL = 10,
    DISPLAYCONFIG_OUTPUT_TECHNOLOGY_DISPLAYPORT_EMBEDDED = 11,
    DISPLAYCONFIG_OUTPUT_TECHNOLOGY_UDI_EXTERNAL = 12,
    DISPLAYCONFIG_OUTPUT_TECHNOLOGY_UDI_EMBEDDED = 13,
    DISPLAYCONFIG_OUTPUT_TECHNOLOGY_SDTVDONGLE = 14,
    DISPLAYCONFIG_OUTPUT_TECHNOLOGY_MIRACAST = 15,
    DISPLAYCONFIG_OUTPUT_TECHNOLOGY_INDIRECT_WIRED = 16,
    DISPLAYCONFIG_OUTPUT_TECHNOLOGY_INDIRECT_VIRTUAL = 17,
    DISPLAYCONFIG_OUTPUT_TECHNOLOGY_INTERNAL = 0x80000000,
};
enum DISPLAYCONFIG_SCANLINE_ORDERING : UINT32 {
    DISPLAYCONFIG_SCANLINE_ORDERING_UNSPECIFIED = 0,
    DISPLAYCONFIG_SCANLINE_ORDERING_PROGRESSIVE = 1,
    DISPLAYCONFIG_SCANLINE_ORDERING_INTERLACED = 2,
    // INTERLACED and INTERLACED_UPPERFIELDFIRST are the same value.
    DISPLAYCONFIG_SCANLINE_ORDERING_INTERLACED_UPPERFIELDFIRST = 2,
    DISPLAYCONFIG_SCANLINE_ORDERING_INTERLACED_LOWERFIELDFIRST = 3,
};
enum DISPLAYCONFIG_ROTATION : UINT32 {
    // Counts from 1, while DMDO_ counts from 0: DMDO_90 (1) corresponds to ROTATE90 (2).
    DISPLAYCONFIG_ROTATION_IDENTITY = 1,
    DISPLAYCONFIG_ROTATION_ROTATE90 = 2,
    DISPLAYCONFIG_ROTATION_ROTATE180 = 3,
    DISPLAYCONFIG_ROTATION_ROTATE270 = 4,
};
enum DISPLAYCONFIG_SCALING : UINT32 {
    DISPLAYCONFIG_SCALING_IDENTITY = 1,
    DISPLAYCONFIG_SCALING_CENTERED = 2,
    DISPLAYCONFIG_SCALING_STRETCHED = 3,
    DISPLAYCONFIG_SCALING_ASPECTRATIOCENTEREDMAX = 4,
    DISPLAYCONFIG_SCALING_CUSTOM = 5,
    DISPLAYCONFIG_SCALING_PREFERRED = 128,
};
enum DISPLAYCONFIG_PIXELFORMAT : UINT32 {
    DISPLAYCONFIG_PIXELFORMAT_8BPP = 1,
    DISPLAYCONFIG_PIXELFORMAT_16BPP = 2,
    DISPLAYCONFIG_PIXELFORMAT_24BPP = 3,
    DISPLAYCONFIG_PIXELFORMAT_32BPP = 4,
    DISPLAYCONFIG_PIXELFORMAT_NONGDI = 5,
};
// Selects which union member of DISPLAYCONFIG_MODE_INFO holds the data.
enum DISPLAYCONFIG_MODE_INFO_TYPE : UINT32 {
    DISPLAYCONFIG_MODE_INFO_TYPE_SOURCE = 1,
    DISPLAYCONFIG_MODE_INFO_TYPE_TARGET = 2,
    DISPLAYCONFIG_MODE_INFO_TYPE_DESKTOP_IMAGE = 3,
};
enum DISPLAYCONFIG_TOPOLOGY_ID : UINT32 {
    // The same bit values as SDC_TOPOLOGY_INTERNAL through SDC_TOPOLOGY_EXTERNAL.
    DISPLAYCONFIG_TOPOLOGY_INTERNAL = 0x1,
    DISPLAYCONFIG_TOPOLOGY_CLONE = 0x2,
    DISPLAYCONFIG_TOPOLOGY_EXTEND = 0x4,
    DISPLAYCONFIG_TOPOLOGY_EXTERNAL = 0x8,
};
// Stored in header.type to choose the request DisplayConfigGetDeviceInfo answers.
enum DISPLAYCONFIG_DEVICE_INFO_TYPE : UINT32 {
    DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME = 1,
    DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_NAME = 2,
    DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_PREFERRED_MODE = 3,
    DISPLAYCONFIG_DEVICE_INFO_GET_ADAPTER_NAME = 4,
};

struct DISPLAYCONFIG_VIDEO_SIGNAL_INFO {
    UINT64 pixelRate;
    DISPLAYCONFIG_RATIONAL hSyncFreq;
    DISPLAYCONFIG_RATIONAL vSyncFreq;
    DISPLAYCONFIG_2DREGION activeSize;
    DISPLAYCONFIG_2DREGION totalSize;
    // The bit-field view (16 + 6 + 10 = 32 bits) and the plain videoStandard share one UINT32.
    union {
        struct {
            UINT32 videoStandard : 16;
            UINT32 vSyncFreqDivider : 6;
            UINT32 reserved : 10;
        } AdditionalSignalInfo;
        UINT32 videoStandard;
    };
    DISPLAYCONFIG_SCANLINE_ORDERING scanLineOrdering;
};
struct DISPLAYCONFIG_SOURCE_MODE {
    UINT32 width;
    UINT32 height;
    DISPLAYCONFIG_PIXELFORMAT pixelFormat;
    // The source's top-left corner on the desktop; the primary source sits at (0, 0).
    POINTL position;
};
struct DISPLAYCONFIG_TARGET_MODE {
    DISPLAYCONFIG_VIDEO_SIGNAL_INFO targetVideoSignalInfo;
};
struct DISPLAYCONFIG_DESKTOP_IMAGE_INFO {
    POINTL PathSourceSize;
    RECTL DesktopImageRegion;
    RECTL DesktopImageClip;
};
// Four bytes of infoType, four of id and eight of adapterId, followed by a 48-byte union sized by
// the target mode's signal info, giving the 64 bytes asserted below.
struct DISPLAYCONFIG_MODE_INFO {
    DISPLAYCONFIG_MODE_INFO_TYPE infoType;
    UINT32 id;
    LUID adapterId;
    union {
        DISPLAYCONFIG_TARGET_MODE targetMode;
        DISPLAYCONFIG_SOURCE_MODE sourceMode;
        DISPLAYCONFIG_DESKTOP_IMAGE_INFO desktopImageInfo;
    };
};

// A path index with this value has no entry in the mode array.
#define DISPLAYCONFIG_PATH_MODE_IDX_INVALID 0xFFFFFFFF
// Source and target status flags both use bit 1, each in its own statusFlags field.
#define DISPLAYCONFIG_SOURCE_IN_USE 0x00000001
#define DISPLAYCONFIG_TARGET_IN_USE 0x00000001
#define DISPLAYCONFIG_TARGET_FORCIBLE 0x00000002
#define DISPLAYCONFIG_PATH_ACTIVE 0x00000001

struct DISPLAYCONFIG_PATH_SOURCE_INFO {
    LUID adapterId;
    UINT32 id;
    // modeInfoIdx indexes the mode array or is DISPLAYCONFIG_PATH_MODE_IDX_INVALID; the two 16-bit
    // fields read the same 32 bits, so writing one view changes the other.
    union {
        UINT32 modeInfoIdx;
        struct {
            UINT32 cloneGroupId : 16;
            UINT32 sourceModeInfoIdx : 16;
        };
    };
    UINT32 statusFlags;
};
struct DISPLAYCONFIG_PATH_TARGET_INFO {
    LUID adapterId;
    UINT32 id;
    union {
        UINT32 modeInfoIdx;
        struct {
            UINT32 desktopModeInfoIdx : 16;
            UINT32 targetModeInfoIdx : 16;
        };
    };
    DISPLAYCONFIG_VIDEO_OUTPUT_TECHNOLOGY outputTechnology;
    DISPLAYCONFIG_ROTATION rotation;
    DISPLAYCONFIG_SCALING scaling;
    DISPLAYCONFIG_RATIONAL refreshRate;
    DISPLAYCONFIG_SCANLINE_ORDERING scanLineOrdering;
    // Whether a monitor is present on this target.
    BOOL targetAvailable;
    UINT32 statusFlags;
};
// Links one source to one target: 20 bytes of source, 48 of target and 4 of flags make the 72
// asserted below. DISPLAYCONFIG_PATH_ACTIVE in flags marks a path in use.
struct DISPLAYCONFIG_PATH_INFO {
    DISPLAYCONFIG_PATH_SOURCE_INFO sourceInfo;
    DISPLAYCONFIG_PATH_TARGET_INFO targetInfo;
    UINT32 flags;
};

// size is the size of the whole request structure, not just the header; adapterId and id come from
// a path's source or target.
struct DISPLAYCONFIG_DEVICE_INFO_HEADER {
    DISPLAYCONFIG_DEVICE_INFO_TYPE type;
    UINT32 size;
    LUID adapterId;
    UINT32 id;
};
// The GDI device name of the source, the "\\.\DISPLAY1" form that EnumDisplayDevices and DEVMODE
// use, so CCD sources can be matched to those calls.
struct DISPLAYCONFIG_SOURCE_DEVICE_NAME {
    DISPLAYCONFIG_DEVICE_INFO_HEADER header;
    WCHAR viewGdiDeviceName[CCHDEVICENAME];
};
struct DISPLAYCONFIG_TARGET_DEVICE_NAME_FLAGS {
    union {
        struct {
            UINT32 friendlyNameFromEdid : 1;
            UINT32 friendlyNameForced : 1;
            UINT32 edidIdsValid : 1;
            UINT32 reserved : 29;
        };
        UINT32 value;
    };
};
struct DISPLAYCONFIG_TARGET_DEVICE_NAME {
    DISPLAYCONFIG_DEVICE_INFO_HEADER header;
    DISPLAYCONFIG_TARGET_DEVICE_NAME_FLAGS flags;
    DISPLAYCONFIG_VIDEO_OUTPUT_TECHNOLOGY outputTechnology;
    // The EDID ids hold values only when flags.edidIdsValid is set.
    UINT16 edidManufactureId;
    UINT16 edidProductCodeId;
    UINT32 connectorInstance;
    WCHAR monitorFriendlyDeviceName[64];
    WCHAR monitorDevicePath[128];
};
struct DISPLAYCONFIG_ADAPTER_NAME {
    DISPLAYCONFIG_DEVICE_INFO_HEADER header;
    WCHAR adapterDevicePath[128];
};

// QueryDisplayConfig and GetDisplayConfigBufferSizes flags.
#define QDC_ALL_PATHS 0x00000001
#define QDC_ONLY_ACTIVE_PATHS 0x00000002
// Reads the stored configuration, and is the only flag here for which QueryDisplayConfig takes a
// non-null topologyId.
#define QDC_DATABASE_CURRENT 0x00000004
// SetDisplayConfig flags.
#define SDC_TOPOLOGY_INTERNAL 0x00000001
#define SDC_TOPOLOGY_CLONE 0x00000002
#define SDC_TOPOLOGY_EXTEND 0x00000004
#define SDC_TOPOLOGY_EXTERNAL 0x00000008
#define SDC_TOPOLOGY_SUPPLIED 0x00000010
// All four topology bits together, which is 0xF.
#define SDC_USE_DATABASE_CURRENT \
    (SDC_TOPOLOGY_INTERNAL | SDC_TOPOLOGY_CLONE | SDC_TOPOLOGY_EXTEND | SDC_TOPOLOGY_EXTERNAL)
#define SDC_USE_SUPPLIED_DISPLAY_CONFIG 0x00000020
// SDC_VALIDATE checks a configuration and SDC_APPLY sets it.
#define SDC_VALIDATE 0x00000040
#define SDC_APPLY 0x00000080
#define SDC_NO_OPTIMIZATION 0x00000100
#define SDC_SAVE_TO_DATABASE 0x00000200
#define SDC_ALLOW_CHANGES 0x00000400
#define SDC_PATH_PERSIST_IF_REQUIRED 0x00000800
#define SDC_FORCE_MODE_ENUMERATION 0x00001000
#define SDC_ALLOW_PATH_ORDER_CHANGES 0x00002000

// Takes the same flags as the QueryDisplayConfig call that follows; the counts can grow between
// the two calls, in which case the query fails and the sizes are read again.
LONG WINAPI GetDisplayConfigBufferSizes(UINT32 flags, UINT32* pathCount, UINT32* modeCount);
// pathCount and modeCount give the array capacities on entry and the entries written on return.
LONG WINAPI QueryDisplayConfig(UINT32 flags, UINT32* pathCount, DISPLAYCONFIG_PATH_INFO* paths, UINT32* modeCount,
                               DISPLAYCONFIG_MODE_INFO* modes, DISPLAYCONFIG_TOPOLOGY_ID* topologyId);
LONG WINAPI SetDisplayConfig(UINT32 pathCount, DISPLAYCONFIG_PATH_INFO* paths, UINT32 modeCount,
                             DISPLAYCONFIG_MODE_INFO* modes, UINT32 flags);
// request points to the header at the start of one of the request structures.
LONG WINAPI DisplayConfigGetDeviceInfo(DISPLAYCONFIG_DEVICE_INFO_HEADER* request);

// Windows' sizes: callers size their arrays by them.
static_assert(sizeof(DISPLAYCONFIG_PATH_INFO) == 72, "DISPLAYCONFIG_PATH_INFO layout");
static_assert(sizeof(DISPLAYCONFIG_MODE_INFO) == 64, "DISPLAYCONFIG_MODE_INFO layout");
static_assert(sizeof(MONITORINFO) == 40, "MONITORINFO layout");

#ifdef UNICODE
// Without UNICODE no generic names are defined here, so callers name the A or W form directly.
#define DISPLAY_DEVICE DISPLAY_DEVICEW
#define PDISPLAY_DEVICE PDISPLAY_DEVICEW
#define DEVMODE DEVMODEW
#define MONITORINFOEX MONITORINFOEXW
#define EnumDisplayDevices EnumDisplayDevicesW
#define EnumDisplaySettings EnumDisplaySettingsW
#define EnumDisplaySettingsEx EnumDisplaySettingsExW
#define ChangeDisplaySettings ChangeDisplaySettingsW
#define ChangeDisplaySettingsEx ChangeDisplaySettingsExW
#define GetMonitorInfo GetMonitorInfoW
#endif
