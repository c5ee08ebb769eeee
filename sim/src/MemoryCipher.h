#pragma once
// Internal to the machine: the reversible transform behind its memory protection. A 16-byte
// block cipher (a balanced Feistel network whose round function is SipHash-2-4 keyed per round)
// chained block to block, so that equal blocks at different places protect differently.
#include <array>
#include <cstddef>
#include <cstdint>

namespace sim {

class MemoryCipher {
public:
    static constexpr size_t kBlockSize = 16;
    using Key = std::array<uint8_t, 16>;

    explicit MemoryCipher(const Key& key) : key_(key) {}

    // Both take a length that is a multiple of kBlockSize.
    void encrypt(uint8_t* data, size_t length) const;
    void decrypt(uint8_t* data, size_t length) const;

    // SipHash-2-4 of the bytes under a 16-byte key; also derives keys from a secret.
    static uint64_t sipHash(const Key& key, const uint8_t* bytes, size_t length);

private:
    uint64_t round(int index, uint64_t half) const;
    void encryptBlock(uint64_t& left, uint64_t& right) const;
    void decryptBlock(uint64_t& left, uint64_t& right) const;

    Key key_;
};

} // namespace sim
