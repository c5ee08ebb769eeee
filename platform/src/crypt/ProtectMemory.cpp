// CryptProtectMemory and CryptUnprotectMemory: a reversible transform keyed by the machine's
// session secret and by the scope the caller asks for, so that bytes protected for other
// processes are readable by the processes of this machine only, and bytes protected for this
// process by this process only.
#include <dpapi.h>

#include "MemoryCipher.h"

#include <sim/SessionSecret.h>

#include <unistd.h>

#include <cstring>
#include <exception>
#include <optional>
#include <string>

namespace win32::crypt {
namespace {

// The key for one scope: the session secret's halves hash the scope's label and identity.
std::optional<MemoryCipher::Key> keyFor(DWORD flags)
{
    std::string scope;
    switch (flags) {
    case CRYPTPROTECTMEMORY_SAME_PROCESS:
        scope = "process:" + std::to_string(getpid());
        break;
    case CRYPTPROTECTMEMORY_CROSS_PROCESS:
        scope = "machine";
        break;
    case CRYPTPROTECTMEMORY_SAME_LOGON:
        scope = "logon:" + std::to_string(getuid());
        break;
    default:
        return std::nullopt;
    }
    const sim::SessionSecret::Bytes& secret = sim::Machine::current().component<sim::SessionSecret>().bytes();
    MemoryCipher::Key first{}, second{}, key{};
    std::memcpy(first.data(), secret.data(), 16);
    std::memcpy(second.data(), secret.data() + 16, 16);
    const auto* label = reinterpret_cast<const uint8_t*>(scope.data());
    const uint64_t low = MemoryCipher::sipHash(first, label, scope.size());
    const uint64_t high = MemoryCipher::sipHash(second, label, scope.size());
    for (int i = 0; i < 8; ++i) {
        key[i] = static_cast<uint8_t>(low >> (8 * i));
        key[8 + i] = static_cast<uint8_t>(high >> (8 * i));
    }
    return key;
}

BOOL transform(LPVOID data, DWORD bytes, DWORD flags, bool protect)
{
    if (bytes % CRYPTPROTECTMEMORY_BLOCK_SIZE != 0 || (!data && bytes != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::optional<MemoryCipher::Key> key;
    try {
        key = keyFor(flags);
    } catch (const std::exception&) {
        SetLastError(ERROR_ACCESS_DENIED); // the session secret can be neither read nor made
        return FALSE;
    }
    if (!key) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const MemoryCipher cipher(*key);
    if (protect)
        cipher.encrypt(static_cast<uint8_t*>(data), bytes);
    else
        cipher.decrypt(static_cast<uint8_t*>(data), bytes);
    return TRUE;
}

} // namespace
} // namespace win32::crypt

BOOL WINAPI CryptProtectMemory(LPVOID data, DWORD bytes, DWORD flags)
{
    return win32::crypt::transform(data, bytes, flags, true);
}

BOOL WINAPI CryptUnprotectMemory(LPVOID data, DWORD bytes, DWORD flags)
{
    return win32::crypt::transform(data, bytes, flags, false);
}
