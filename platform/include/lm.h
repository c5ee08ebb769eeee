/*
 * Level 102 repeats level 100's five fields in the same order and adds the LAN root and the count
 * of logged-on users, so a level-102 buffer can also be read through level 100's fields.
 */
#pragma once
// The network-management calls the program makes: the workstation's information.
#include "win32/types.h"

using NET_API_STATUS = DWORD;
using LMSTR = LPWSTR;
// The zero status NetWkstaGetInfo and NetApiBufferFree return on success.
#define NERR_Success 0
#define PLATFORM_ID_NT 500

struct WKSTA_INFO_100 {
    DWORD wki100_platform_id;
    LMSTR wki100_computername;
    LMSTR wki100_langroup;
    DWORD wki100_ver_major;
    DWORD wki100_ver_minor;
};
using PWKSTA_INFO_100 = WKSTA_INFO_100*;
using LPWKSTA_INFO_100 = WKSTA_INFO_100*;

struct WKSTA_INFO_102 {
    DWORD wki102_platform_id;
    LMSTR wki102_computername;
    LMSTR wki102_langroup;
    DWORD wki102_ver_major;
    DWORD wki102_ver_minor;
    LMSTR wki102_lanroot;
    DWORD wki102_logged_on_users;
};
using PWKSTA_INFO_102 = WKSTA_INFO_102*;
using LPWKSTA_INFO_102 = WKSTA_INFO_102*;

// Levels 100 and 102; the buffer is freed with NetApiBufferFree.
NET_API_STATUS WINAPI NetWkstaGetInfo(LMSTR serverName, DWORD level, LPBYTE* buffer);
// Takes the buffer NetWkstaGetInfo allocated, record and strings together.
NET_API_STATUS WINAPI NetApiBufferFree(LPVOID buffer);
