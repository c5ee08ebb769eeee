#include "OsIdentity.h"

#include "DebugPrint.h"
#include "SystemInfo.h"

#include <windows.h>

#include <cwchar>
#include <optional>

namespace VMK {
namespace {

struct OsName {
    int id;
    const wchar_t* name;
};

constexpr OsName kOsNames[] = {
    {0, L"NOT_LISTED"},    {3, L"WINNT"},        {4, L"WIN2K"},        {5, L"WINXP"},
    {6, L"WINXP_SP1"},     {7, L"WINXP_SP2"},    {8, L"WINXP_SP3"},    {9, L"WINXP_64"},
    {10, L"WINXP_64_SP1"}, {11, L"WINXP_64_SP2"}, {12, L"WIN_VISTA"},  {13, L"WIN_VISTA_64"},
    {14, L"WIN7"},         {15, L"WIN7_64"},     {16, L"WIN8"},        {17, L"WIN8_64"},
    {18, L"WIN8_1"},       {19, L"WIN8_1_64"},   {20, L"WIN10"},       {21, L"WIN10_64"},
    {22, L"WIN11"},        {23, L"WIN11_64"},
};

// Windows 11 still reports version 10.0; its builds start here.
constexpr int kFirstWindows11Build = 22000;

// "Service Pack 2" -> 2; 0 for anything else.
WORD servicePackOf(const WCHAR* text)
{
    constexpr wchar_t kPrefix[] = L"Service Pack ";
    constexpr size_t kPrefixLength = sizeof kPrefix / sizeof kPrefix[0] - 1;
    if (std::wcsncmp(text, kPrefix, kPrefixLength) != 0)
        return 0;
    return static_cast<WORD>(_wtoi(text + kPrefixLength));
}

// "CurrentBuild" of the machine's version key; 0 when it cannot be read.
int currentBuild()
{
    WCHAR text[32] = {};
    DWORD size = sizeof text;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"CurrentBuild",
                     RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return 0;
    return _wtoi(text);
}

} // namespace

OsIdentity& OsIdentity::process()
{
    static OsIdentity identity;
    return identity;
}

int OsIdentity::id()
{
    std::lock_guard guard(lock_);
    if (id_ == 0)
        id_ = detect();
    return id_;
}

void OsIdentity::forget()
{
    std::lock_guard guard(lock_);
    id_ = 0;
}

std::wstring OsIdentity::name()
{
    std::wstring name = nameOf(id());
    if (name.find(L"WIN10") != std::wstring::npos && currentBuild() >= kFirstWindows11Build)
        name = name.find(L"64") != std::wstring::npos ? L"WIN11_64" : L"WIN11";
    return name;
}

const wchar_t* OsIdentity::nameOf(int id)
{
    for (const OsName& row : kOsNames)
        if (row.id == id)
            return row.name;
    return L"UNKNOWN";
}

int OsIdentity::detect()
{
    const bool wow64 = IsWow64();
    if (const std::optional<DWORD> major = WorkstationMajorVersion(100)) {
        if (*major == 10)
            return wow64 ? 21 : 20;
        if (*major > 10)
            return wow64 ? 23 : 22;
    }

    DWORD major = 0, minor = 0;
    WORD servicePack = 0;
    OSVERSIONINFOEXW extended{};
    extended.dwOSVersionInfoSize = sizeof extended;
    if (GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&extended))) {
        major = extended.dwMajorVersion;
        minor = extended.dwMinorVersion;
        servicePack = extended.wServicePackMajor;
    } else {
        OSVERSIONINFOW basic{};
        basic.dwOSVersionInfoSize = sizeof basic;
        if (!GetVersionExW(&basic))
            return 0;
        major = basic.dwMajorVersion;
        minor = basic.dwMinorVersion;
        servicePack = servicePackOf(basic.szCSDVersion);
    }
    DebugPrint(L"Version: %d.%d\n", static_cast<int>(major), static_cast<int>(minor));
    return fromVersion(major, minor, servicePack, wow64);
}

int OsIdentity::fromVersion(DWORD major, DWORD minor, WORD servicePack, bool wow64)
{
    if (major == 5) {
        switch (minor) {
        case 0: return 4;
        case 1: return servicePack == 1 ? 6 : servicePack == 2 ? 7 : 8;
        case 2: return servicePack == 1 ? 10 : 11;
        default: return 0;
        }
    }
    if (major == 6) {
        // The version information of a program without a manifest stops at 6.2 on later systems.
        if (IsWindowsVersionOrGreater(10, 0))
            return wow64 ? 19 : 18;
        switch (minor) {
        case 0: return wow64 ? 13 : 12;
        case 1: return wow64 ? 15 : 14;
        case 2:
            if (IsWindowsVersionOrGreater(6, 3))
                return wow64 ? 19 : 18;
            return wow64 ? 17 : 16;
        default: return wow64 ? 19 : 18;
        }
    }
    return 22;
}

} // namespace VMK
