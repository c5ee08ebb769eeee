#pragma once
// The cryptography primitives; this platform has the system's random number generator.
#include <windows.h>

using PUCHAR = UCHAR*;
using BCRYPT_ALG_HANDLE = void*;
#define BCRYPT_SUCCESS(status) (static_cast<NTSTATUS>(status) >= 0)
#define STATUS_UNSUCCESSFUL static_cast<NTSTATUS>(0xC0000001L)
#define STATUS_INVALID_PARAMETER static_cast<NTSTATUS>(0xC000000DL)
#define STATUS_INVALID_HANDLE static_cast<NTSTATUS>(0xC0000008L)
#define BCRYPT_RNG_USE_ENTROPY_IN_BUFFER 0x00000001
#define BCRYPT_USE_SYSTEM_PREFERRED_RNG 0x00000002

// Fills `buffer` with cryptographically random bytes. This platform has no algorithm providers:
// the system's preferred generator (BCRYPT_USE_SYSTEM_PREFERRED_RNG, no algorithm) is the one.
NTSTATUS BCryptGenRandom(BCRYPT_ALG_HANDLE algorithm, PUCHAR buffer, ULONG count, ULONG flags);
