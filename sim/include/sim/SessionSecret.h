#pragma once
// A random secret of the machine's session, the same for every process of the machine and
// unknown to any other machine. It keys the memory protection that processes of one machine
// share (CryptProtectMemory). It is made once, the first time a process asks for it, and kept
// in the machine's session folder, readable by its owner only.
#include "sim/Machine.h"

#include <array>
#include <cstdint>

namespace sim {

class SessionSecret : public Component {
public:
    static constexpr size_t kSize = 32;
    using Bytes = std::array<uint8_t, kSize>;

    // Throws std::runtime_error when the secret can be neither read nor made.
    explicit SessionSecret(Machine& machine);

    const Bytes& bytes() const noexcept { return bytes_; }

private:
    Bytes bytes_{};
};

} // namespace sim
