#pragma once
// Windows Installer (Msi.dll): the targets of advertised shortcuts.
#include "win32/types.h"

#define MAX_GUID_CHARS 38
#define MAX_FEATURE_CHARS 38
#define INSTALLMODE_EXISTING (-1)
#define INSTALLMODE_DEFAULT 0

// product and component receive "{GUID}" (MAX_GUID_CHARS + 1), feature MAX_FEATURE_CHARS + 1;
// ERROR_FUNCTION_FAILED for a shortcut that is not advertised.
UINT WINAPI MsiGetShortcutTargetW(LPCWSTR shortcutPath, LPWSTR productCode, LPWSTR featureId, LPWSTR componentCode);
// The component's key path; ERROR_UNKNOWN_COMPONENT when it is not installed.
UINT WINAPI MsiProvideComponentW(LPCWSTR product, LPCWSTR feature, LPCWSTR component, DWORD installMode,
                                 LPWSTR pathBuffer, LPDWORD pathBufferSize);
