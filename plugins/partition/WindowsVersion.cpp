#include "WindowsVersion.h"

#include <windows.h>
#include <lm.h>

#include <optional>

namespace VMK {
namespace {

// The major version the workstation information reports; none when it cannot be had.
std::optional<DWORD> workstationMajorVersion()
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
    if (getInfo && freeBuffer && getInfo(nullptr, 102, &buffer) == NERR_Success && buffer) {
        major = reinterpret_cast<const WKSTA_INFO_102*>(buffer)->wki102_ver_major;
        freeBuffer(buffer);
    }
    FreeLibrary(netapi);
    return major;
}

} // namespace

bool isWindowsVersionOrLater(unsigned major, unsigned minor)
{
    OSVERSIONINFOEXW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    version.dwMajorVersion = major;
    version.dwMinorVersion = minor;
    version.wServicePackMajor = 0;
    DWORDLONG condition = 0;
    condition = VerSetConditionMask(condition, VER_MAJORVERSION, VER_GREATER_EQUAL);
    condition = VerSetConditionMask(condition, VER_MINORVERSION, VER_GREATER_EQUAL);
    condition = VerSetConditionMask(condition, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&version, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, condition) != FALSE;
}

bool isWindows10OrLater()
{
    static const bool windows10 = [] {
        const std::optional<DWORD> major = workstationMajorVersion();
        return major ? *major > 9 : isWindowsVersionOrLater(10, 0);
    }();
    return windows10;
}

} // namespace VMK
