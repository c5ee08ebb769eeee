// CryptProtectMemory and CryptUnprotectMemory over the machine's memory protection, keyed by
// the scope the caller asks for: bytes protected for other processes are readable by the
// processes (and services) of this machine only, and bytes protected for this process by this
// process only.
#include <dpapi.h>

#include <sim/MemoryProtection.h>

#include <unistd.h>

#include <exception>
#include <optional>
#include <string>

namespace {

std::optional<std::string> scopeOf(DWORD flags)
{
    switch (flags) {
    case CRYPTPROTECTMEMORY_SAME_PROCESS:
        return "process:" + std::to_string(getpid());
    case CRYPTPROTECTMEMORY_CROSS_PROCESS:
        return std::string(sim::MemoryProtection::kMachineScope);
    case CRYPTPROTECTMEMORY_SAME_LOGON:
        return "logon:" + std::to_string(getuid());
    default:
        return std::nullopt;
    }
}

BOOL transform(LPVOID data, DWORD bytes, DWORD flags, bool protect)
{
    const std::optional<std::string> scope = scopeOf(flags);
    if (!scope || bytes % CRYPTPROTECTMEMORY_BLOCK_SIZE != 0 || (!data && bytes != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::optional<sim::MemoryProtection> protection;
    try {
        protection.emplace(sim::Machine::current().component<sim::SessionSecret>(), *scope);
    } catch (const std::exception&) {
        SetLastError(ERROR_ACCESS_DENIED); // the session secret can be neither read nor made
        return FALSE;
    }
    if (protect)
        protection->protect(static_cast<uint8_t*>(data), bytes);
    else
        protection->unprotect(static_cast<uint8_t*>(data), bytes);
    return TRUE;
}

} // namespace

BOOL WINAPI CryptProtectMemory(LPVOID data, DWORD bytes, DWORD flags)
{
    return transform(data, bytes, flags, true);
}

BOOL WINAPI CryptUnprotectMemory(LPVOID data, DWORD bytes, DWORD flags)
{
    return transform(data, bytes, flags, false);
}
