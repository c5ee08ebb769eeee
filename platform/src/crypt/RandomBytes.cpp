// BCryptGenRandom over the kernel's random number generator: the secrets it makes must be
// unpredictable on the real machine, so they never come from the simulated one.
#include <bcrypt.h>

#include <sys/random.h>

#include <cerrno>

NTSTATUS BCryptGenRandom(BCRYPT_ALG_HANDLE algorithm, PUCHAR buffer, ULONG count, ULONG flags)
{
    if (algorithm || flags != BCRYPT_USE_SYSTEM_PREFERRED_RNG)
        return algorithm ? STATUS_INVALID_HANDLE : STATUS_INVALID_PARAMETER;
    if (!buffer && count > 0)
        return STATUS_INVALID_PARAMETER;
    ULONG filled = 0;
    while (filled < count) {
        const ssize_t got = getrandom(buffer + filled, count - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return STATUS_UNSUCCESSFUL;
        }
        filled += static_cast<ULONG>(got);
    }
    return STATUS_SUCCESS;
}
