#include "MemoryCipher.h"

#include <cstring>

namespace sim {
namespace {

constexpr int kRounds = 10;

uint64_t rotateLeft(uint64_t value, int bits)
{
    return (value << bits) | (value >> (64 - bits));
}

uint64_t readLittleEndian64(const uint8_t* bytes)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

void writeLittleEndian64(uint8_t* bytes, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

struct SipState {
    uint64_t v0, v1, v2, v3;

    void compress()
    {
        v0 += v1;
        v1 = rotateLeft(v1, 13);
        v1 ^= v0;
        v0 = rotateLeft(v0, 32);
        v2 += v3;
        v3 = rotateLeft(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotateLeft(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotateLeft(v1, 17);
        v1 ^= v2;
        v2 = rotateLeft(v2, 32);
    }
    void absorb(uint64_t word)
    {
        v3 ^= word;
        compress();
        compress();
        v0 ^= word;
    }
};

} // namespace

uint64_t MemoryCipher::sipHash(const Key& key, const uint8_t* bytes, size_t length)
{
    const uint64_t k0 = readLittleEndian64(key.data());
    const uint64_t k1 = readLittleEndian64(key.data() + 8);
    SipState state{k0 ^ 0x736f6d6570736575ull, k1 ^ 0x646f72616e646f6dull, k0 ^ 0x6c7967656e657261ull,
                   k1 ^ 0x7465646279746573ull};
    const size_t whole = length - length % 8;
    for (size_t offset = 0; offset < whole; offset += 8)
        state.absorb(readLittleEndian64(bytes + offset));
    uint8_t last[8] = {};
    std::memcpy(last, bytes + whole, length - whole);
    last[7] = static_cast<uint8_t>(length);
    state.absorb(readLittleEndian64(last));
    state.v2 ^= 0xFF;
    for (int i = 0; i < 4; ++i)
        state.compress();
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

uint64_t MemoryCipher::round(int index, uint64_t half) const
{
    uint8_t input[9];
    writeLittleEndian64(input, half);
    input[8] = static_cast<uint8_t>(index);
    return sipHash(key_, input, sizeof input);
}

void MemoryCipher::encryptBlock(uint64_t& left, uint64_t& right) const
{
    for (int i = 0; i < kRounds; ++i) {
        const uint64_t next = left ^ round(i, right);
        left = right;
        right = next;
    }
}

void MemoryCipher::decryptBlock(uint64_t& left, uint64_t& right) const
{
    for (int i = kRounds - 1; i >= 0; --i) {
        const uint64_t previous = right ^ round(i, left);
        right = left;
        left = previous;
    }
}

void MemoryCipher::encrypt(uint8_t* data, size_t length) const
{
    uint64_t chainLeft = 0, chainRight = 0;
    for (size_t offset = 0; offset + kBlockSize <= length; offset += kBlockSize) {
        uint64_t left = readLittleEndian64(data + offset) ^ chainLeft;
        uint64_t right = readLittleEndian64(data + offset + 8) ^ chainRight;
        encryptBlock(left, right);
        writeLittleEndian64(data + offset, left);
        writeLittleEndian64(data + offset + 8, right);
        chainLeft = left;
        chainRight = right;
    }
}

void MemoryCipher::decrypt(uint8_t* data, size_t length) const
{
    uint64_t chainLeft = 0, chainRight = 0;
    for (size_t offset = 0; offset + kBlockSize <= length; offset += kBlockSize) {
        const uint64_t cipherLeft = readLittleEndian64(data + offset);
        const uint64_t cipherRight = readLittleEndian64(data + offset + 8);
        uint64_t left = cipherLeft, right = cipherRight;
        decryptBlock(left, right);
        writeLittleEndian64(data + offset, left ^ chainLeft);
        writeLittleEndian64(data + offset + 8, right ^ chainRight);
        chainLeft = cipherLeft;
        chainRight = cipherRight;
    }
}

} // namespace sim
