// The computer's name and the workstation information of the network API.
#include "Profile.h"

#include <windows.h>
#include <lm.h>

#include <sim/Text.h>

#include <cstdlib>
#include <cstring>

using win32::system::profile;

BOOL WINAPI GetComputerNameW(LPWSTR buffer, LPDWORD size)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::wstring& name = profile().computerName();
    if (!buffer || *size < name.size() + 1) {
        *size = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::copy(name.begin(), name.end(), buffer);
    buffer[name.size()] = 0;
    *size = static_cast<DWORD>(name.size());
    return TRUE;
}

NET_API_STATUS WINAPI NetWkstaGetInfo(LMSTR serverName, DWORD level, LPBYTE* buffer)
{
    if (!buffer)
        return ERROR_INVALID_PARAMETER;
    *buffer = nullptr;
    const sim::SystemProfile& system = profile();
    if (serverName && *serverName && !sim::equalsNoCase(serverName, system.computerName()) &&
        !sim::equalsNoCase(serverName, L"\\\\" + system.computerName()))
        return ERROR_BAD_NETPATH; // other computers are not reachable from this machine
    if (level != 100 && level != 102)
        return ERROR_INVALID_LEVEL;
    // One block: the record, then its two texts, freed at once by NetApiBufferFree. Level 102
    // begins as level 100 does.
    const size_t recordSize = level == 100 ? sizeof(WKSTA_INFO_100) : sizeof(WKSTA_INFO_102);
    const std::wstring& computer = system.computerName();
    const std::wstring& group = system.workgroup();
    const size_t size = recordSize + (computer.size() + 1 + group.size() + 1) * sizeof(wchar_t);
    auto* block = static_cast<LPBYTE>(std::calloc(1, size));
    if (!block)
        return ERROR_NOT_ENOUGH_MEMORY;
    auto* texts = reinterpret_cast<wchar_t*>(block + recordSize);
    std::memcpy(texts, computer.c_str(), (computer.size() + 1) * sizeof(wchar_t));
    wchar_t* groupText = texts + computer.size() + 1;
    std::memcpy(groupText, group.c_str(), (group.size() + 1) * sizeof(wchar_t));
    if (level == 100) {
        auto* info = reinterpret_cast<WKSTA_INFO_100*>(block);
        *info = {PLATFORM_ID_NT, texts, groupText, system.windows().major, system.windows().minor};
    } else {
        // The LAN Manager root is no longer used and always null; the interactive user is the
        // one logged on.
        auto* info = reinterpret_cast<WKSTA_INFO_102*>(block);
        *info = {PLATFORM_ID_NT, texts, groupText, system.windows().major, system.windows().minor, nullptr, 1};
    }
    *buffer = block;
    return NERR_Success;
}

NET_API_STATUS WINAPI NetApiBufferFree(LPVOID buffer)
{
    std::free(buffer);
    return NERR_Success;
}
