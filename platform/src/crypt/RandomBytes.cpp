// BCryptGenRandom over the kernel's random number generator: the secrets it makes must be
// unpredictable on the real machine, so they never come from the simulated one.
#include <bcrypt.h>

#include <sys/random.h>

#include <cerrno>

NTSTATUS BCryptGenRandom(BCRYPT_ALG_HANDLE algorithm, PUCHAR buffer, ULONG count, ULONG flags)
{
    if ((flags & ~(BCRYPT_RNG_USE_ENTROPY_IN_BUFFER | BCRYPT_USE_SYSTEM_PREFERRED_RNG)) != 0)
        return STATUS_INVALID_PARAMETER;
    // Without the preferred generator the handle names the algorithm, and no handle (null
    // included) is one of this system's: it opens no algorithm providers.
    if (!(flags & BCRYPT_USE_SYSTEM_PREFERRED_RNG))
        return STATUS_INVALID_HANDLE;
    // With it, the handle must be null.
    if (algorithm || (!buffer && count > 0))
        return STATUS_INVALID_PARAMETER;
    // Extra entropy in the buffer is ignored, as current systems ignore it.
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
