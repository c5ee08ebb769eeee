#include "SystemInfo.h"

#include "OsIdentity.h"

#include <lm.h>

int GetOsId()
{
    return VMK::OsIdentity::process().id();
}

std::wstring GetOsName()
{
    return VMK::OsIdentity::process().name();
}

bool IsWindowsVersionOrGreater(WORD major, WORD minor)
{
    OSVERSIONINFOEXW wanted{};
    wanted.dwOSVersionInfoSize = sizeof wanted;
    wanted.dwMajorVersion = major;
    wanted.dwMinorVersion = minor;
    wanted.wServicePackMajor = 0;
    DWORDLONG condition = 0;
    condition = VerSetConditionMask(condition, VER_MAJORVERSION, VER_GREATER_EQUAL);
    condition = VerSetConditionMask(condition, VER_MINORVERSION, VER_GREATER_EQUAL);
    condition = VerSetConditionMask(condition, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, condition) != FALSE;
}

std::optional<DWORD> WorkstationMajorVersion(DWORD level)
{
    using GetInfo = NET_API_STATUS(WINAPI*)(LMSTR, DWORD, LPBYTE*);
    using FreeBuffer = NET_API_STATUS(WINAPI*)(LPVOID);
    const HMODULE netapi = LoadLibraryW(L"netapi32.dll");
    if (!netapi)
        return std::nullopt;
    std::optional<DWORD> major;
    const auto getInfo = reinterpret_cast<GetInfo>(reinterpret_cast<void*>(GetProcAddress(netapi, "NetWkstaGetInfo")));
    const auto freeBuffer =
        reinterpret_cast<FreeBuffer>(reinterpret_cast<void*>(GetProcAddress(netapi, "NetApiBufferFree")));
    LPBYTE buffer = nullptr;
    if (getInfo && freeBuffer && getInfo(nullptr, level, &buffer) == NERR_Success && buffer) {
        major = level == 102 ? reinterpret_cast<const WKSTA_INFO_102*>(buffer)->wki102_ver_major
                             : reinterpret_cast<const WKSTA_INFO_100*>(buffer)->wki100_ver_major;
        freeBuffer(buffer);
    }
    FreeLibrary(netapi);
    return major;
}

bool IsWow64()
{
    // Looked up by name: systems before WOW64 existed do not have the query.
    using IsWow64ProcessFunction = BOOL(WINAPI*)(HANDLE, PBOOL);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel)
        return false;
    const auto isWow64Process = reinterpret_cast<IsWow64ProcessFunction>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")));
    BOOL wow64 = FALSE;
    return isWow64Process && isWow64Process(GetCurrentProcess(), &wow64) && wow64;
}
