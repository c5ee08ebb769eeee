#include "sim/MemoryProtection.h"

#include "MemoryCipher.h"

#include <cstring>

namespace sim {

MemoryProtection::MemoryProtection(const SessionSecret& secret, const std::string& scope)
{
    // The scope's key: the session secret's halves each hash the scope's label.
    MemoryCipher::Key first{}, second{};
    std::memcpy(first.data(), secret.bytes().data(), 16);
    std::memcpy(second.data(), secret.bytes().data() + 16, 16);
    const auto* label = reinterpret_cast<const uint8_t*>(scope.data());
    const uint64_t low = MemoryCipher::sipHash(first, label, scope.size());
    const uint64_t high = MemoryCipher::sipHash(second, label, scope.size());
    for (int i = 0; i < 8; ++i) {
        key_[i] = static_cast<uint8_t>(low >> (8 * i));
        key_[8 + i] = static_cast<uint8_t>(high >> (8 * i));
    }
}

void MemoryProtection::protect(uint8_t* data, size_t length) const
{
    MemoryCipher::Key key{};
    std::memcpy(key.data(), key_, sizeof key_);
    MemoryCipher(key).encrypt(data, length);
}

void MemoryProtection::unprotect(uint8_t* data, size_t length) const
{
    MemoryCipher::Key key{};
    std::memcpy(key.data(), key_, sizeof key_);
    MemoryCipher(key).decrypt(data, length);
}

} // namespace sim
