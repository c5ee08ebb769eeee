// The Windows version and architecture the program runs on.
#include "Profile.h"

#include <windows.h>

#include <cwchar>

using win32::system::profile;

namespace {

// Fills the fields that both structure sizes share; the service-pack text is copied up to 127
// characters and the last slot set to zero, so a longer name is cut but always terminated.
void fill(OSVERSIONINFOW& information)
{
    const sim::SystemProfile::WindowsVersion& windows = profile().windows();
    information.dwMajorVersion = windows.major;
    information.dwMinorVersion = windows.minor;
    information.dwBuildNumber = windows.build;
    information.dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::wcsncpy(information.szCSDVersion, windows.servicePack.c_str(), 127);
    information.szCSDVersion[127] = 0;
}

// Accepts only the two sizes a caller may declare in dwOSVersionInfoSize; the extended fields are
// written only when the larger size was declared, so a basic structure is never written past its
// end.
bool fillAny(OSVERSIONINFOW* information)
{
    if (!information)
        return false;
    const DWORD size = information->dwOSVersionInfoSize;
    if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW))
        return false;
    fill(*information);
    if (size == sizeof(OSVERSIONINFOEXW)) {
        auto* extended = reinterpret_cast<OSVERSIONINFOEXW*>(information);
        const sim::SystemProfile::WindowsVersion& windows = profile().windows();
        extended->wServicePackMajor = windows.servicePackMajor;
        extended->wServicePackMinor = windows.servicePackMinor;
        extended->wSuiteMask = 0x0100; // VER_SUITE_SINGLEUSERTS, as a desktop installation reports
        extended->wProductType = windows.productType;
        extended->wReserved = 0;
    }
    return true;
}

// A condition's three bits in the mask, at the type's bit position.
BYTE conditionOf(DWORDLONG mask, DWORD type)
{
    // The index is the position of the type's highest set bit; for example, VER_SERVICEPACKMAJOR
    // (0x20) gives index 5, so its condition sits in mask bits 15 to 17.
    int index = 0;
    while (type > 1) {
        type >>= 1;
        ++index;
    }
    return static_cast<BYTE>((mask >> (index * 3)) & 7);
}

bool compare(uint64_t actual, uint64_t wanted, BYTE condition)
{
    // VER_AND, VER_OR and any unknown code compare as false here.
    switch (condition) {
    case VER_EQUAL: return actual == wanted;
    case VER_GREATER: return actual > wanted;
    case VER_GREATER_EQUAL: return actual >= wanted;
    case VER_LESS: return actual < wanted;
    case VER_LESS_EQUAL: return actual <= wanted;
    default: return false;
    }
}

} // namespace

BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW information)
{
    if (!fillAny(information)) {
        // A null structure and an unknown size both report ERROR_INSUFFICIENT_BUFFER.
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    return TRUE;
}

DWORD WINAPI GetVersion()
{
    const sim::SystemProfile::WindowsVersion& windows = profile().windows();
    // Packs major into the low byte, minor into the next byte and 15 bits of build into the high
    // word; for example, 10.0 build 19045 gives 0x4A65000A.
    return (windows.major & 0xFF) | ((windows.minor & 0xFF) << 8) | ((windows.build & 0x7FFF) << 16);
}

NTSTATUS WINAPI RtlGetVersion(PRTL_OSVERSIONINFOW information)
{
    // Unlike GetVersionExW, failure comes back as an NTSTATUS, and the thread's last error is left
    // alone.
    return fillAny(information) ? STATUS_SUCCESS : static_cast<NTSTATUS>(0xC000000D); // STATUS_INVALID_PARAMETER
}

ULONGLONG WINAPI VerSetConditionMask(ULONGLONG conditionMask, DWORD typeMask, BYTE condition)
{
    // Each set bit among the low eight of typeMask selects a three-bit slot, which is cleared
    // before the new condition is written, so a later call replaces an earlier one for the same
    // type.
    for (int index = 0; index < 8; ++index) {
        if (typeMask & (1u << index)) {
            conditionMask &= ~(ULONGLONG{7} << (index * 3));
            conditionMask |= ULONGLONG{condition & 7u} << (index * 3);
        }
    }
    return conditionMask;
}

BOOL WINAPI VerifyVersionInfoW(LPOSVERSIONINFOEXW wanted, DWORD typeMask, DWORDLONG conditionMask)
{
    if (!wanted || typeMask == 0 || conditionMask == 0) {
        SetLastError(ERROR_BAD_ARGUMENTS);
        return FALSE;
    }
    OSVERSIONINFOEXW actual{};
    actual.dwOSVersionInfoSize = sizeof actual;
    // Declaring the extended size makes fillAny also write the service-pack, suite and product
    // fields.
    fillAny(reinterpret_cast<OSVERSIONINFOW*>(&actual));
    bool met = true;
    // Major, minor and service pack are compared as one version, most significant first, under
    // the condition of the most significant part asked for.
    const DWORD versionParts = typeMask & (VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR | VER_SERVICEPACKMINOR);
    if (versionParts) {
        uint64_t have = 0, want = 0;
        BYTE condition = 0;
        const std::pair<DWORD, std::pair<uint64_t, uint64_t>> parts[] = {
            {VER_MAJORVERSION, {actual.dwMajorVersion, wanted->dwMajorVersion}},
            {VER_MINORVERSION, {actual.dwMinorVersion, wanted->dwMinorVersion}},
            {VER_SERVICEPACKMAJOR, {actual.wServicePackMajor, wanted->wServicePackMajor}},
            {VER_SERVICEPACKMINOR, {actual.wServicePackMinor, wanted->wServicePackMinor}}};
        for (const auto& [type, values] : parts) {
            // Every part shifts both accumulators, even a part not asked for, so each part keeps
            // its own 16-bit lane; for example, asking major and minor with VER_GREATER_EQUAL,
            // 10.0 passes against 6.1 although its minor 0 is below 1.
            have <<= 16;
            want <<= 16;
            if (!(versionParts & type))
                continue;
            have |= values.first & 0xFFFF;
            want |= values.second & 0xFFFF;
            if (!condition)
                condition = conditionOf(conditionMask, type);
        }
        // If the slot of the most significant part asked for is zero, compare's default makes the
        // check fail.
        met = compare(have, want, condition);
    }
    if (met && (typeMask & VER_BUILDNUMBER))
        met = compare(actual.dwBuildNumber, wanted->dwBuildNumber, conditionOf(conditionMask, VER_BUILDNUMBER));
    if (met && (typeMask & VER_PLATFORMID))
        met = compare(actual.dwPlatformId, wanted->dwPlatformId, conditionOf(conditionMask, VER_PLATFORMID));
    if (met && (typeMask & VER_PRODUCT_TYPE))
        met = compare(actual.wProductType, wanted->wProductType, conditionOf(conditionMask, VER_PRODUCT_TYPE));
    if (met && (typeMask & VER_SUITENAME)) {
        const BYTE condition = conditionOf(conditionMask, VER_SUITENAME);
        // VER_OR needs any wanted suite bit to be present; every other condition needs all of
        // them.
        met = condition == VER_OR ? (actual.wSuiteMask & wanted->wSuiteMask) != 0
                                  : (actual.wSuiteMask & wanted->wSuiteMask) == wanted->wSuiteMask;
    }
    if (!met) {
        SetLastError(ERROR_OLD_WIN_VERSION);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI IsWow64Process(HANDLE process, PBOOL wow64)
{
    // Only the value GetCurrentProcess returns is accepted; a null wow64 reports
    // ERROR_INVALID_PARAMETER whatever the handle is.
    if (!wow64 || process != GetCurrentProcess()) {
        // Other processes of the machine are not known here.
        SetLastError(wow64 ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *wow64 = profile().wow64() ? TRUE : FALSE;
    return TRUE;
}
