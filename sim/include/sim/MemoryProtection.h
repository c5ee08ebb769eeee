#pragma once
// The machine's memory protection (what CryptProtectMemory does): a reversible transform of
// 16-byte blocks keyed by the session secret and by a scope, so that bytes protected for the
// machine's processes ("machine", CRYPTPROTECTMEMORY_CROSS_PROCESS) are readable by every
// process of this machine and by its services, and bytes protected for one process or logon
// only there. The platform and the machine's own programs (its services) share it.
#include "sim/SessionSecret.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

class MemoryProtection {
public:
    static constexpr size_t kBlockSize = 16;
    // The scope every process of the machine shares.
    static constexpr const char* kMachineScope = "machine";

    MemoryProtection(const SessionSecret& secret, const std::string& scope);

    // Both take a length that is a multiple of kBlockSize.
    void protect(uint8_t* data, size_t length) const;
    void unprotect(uint8_t* data, size_t length) const;

private:
    uint8_t key_[16];
};

} // namespace sim
