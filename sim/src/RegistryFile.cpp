#include "RegistryFile.h"
#include "LittleEndianBytes.h"

#include "sim/Text.h"

#include <cstring>

namespace sim {
namespace {

constexpr char kRegistryFileMagic[8] = {'M', 'V', 'R', 'E', 'G', '0', '0', '1'};
// Deeper than any real registry; stops a damaged file from recursing without end.
constexpr int kMaxDepth = 512;

void putBytes(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes)
{
    put32(out, static_cast<uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void encodeKey(std::vector<uint8_t>& out, const RegistryKey& key)
{
    put64(out, key.id);
    put64(out, key.lastWriteTime);
    putBytes(out, toUtf16le(key.name));
    put32(out, static_cast<uint32_t>(key.values.size()));
    for (const RegistryValue& value : key.values) {
        putBytes(out, toUtf16le(value.name));
        put32(out, value.type);
        putBytes(out, value.data);
    }
    put32(out, static_cast<uint32_t>(key.subkeys.size()));
    for (const auto& entry : key.subkeys)
        encodeKey(out, entry.second);
}

class RegistryFileReader {
public:
    explicit RegistryFileReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    bool u32(uint32_t& value)
    {
        if (bytes_.size() - at_ < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t{bytes_[at_ + i]} << (8 * i);
        at_ += 4;
        return true;
    }
    bool u64(uint64_t& value)
    {
        uint32_t low = 0, high = 0;
        if (!u32(low) || !u32(high))
            return false;
        value = (uint64_t{high} << 32) | low;
        return true;
    }
    bool bytes(std::vector<uint8_t>& value)
    {
        uint32_t size = 0;
        if (!u32(size) || bytes_.size() - at_ < size)
            return false;
        value.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                     bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + size));
        at_ += size;
        return true;
    }
    bool text(std::wstring& value)
    {
        std::vector<uint8_t> raw;
        if (!bytes(raw) || raw.size() % 2)
            return false;
        value = fromUtf16le(raw.data(), raw.size());
        return true;
    }
    bool skip(size_t count)
    {
        if (bytes_.size() - at_ < count)
            return false;
        at_ += count;
        return true;
    }
    bool atEnd() const { return at_ == bytes_.size(); }

private:
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

bool decodeKey(RegistryFileReader& in, RegistryKey& key, int depth)
{
    if (depth > kMaxDepth || !in.u64(key.id) || !in.u64(key.lastWriteTime) || !in.text(key.name))
        return false;
    uint32_t count = 0;
    if (!in.u32(count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        RegistryValue value;
        if (!in.text(value.name) || !in.u32(value.type) || !in.bytes(value.data))
            return false;
        key.values.push_back(std::move(value));
    }
    if (!in.u32(count))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        RegistryKey child;
        if (!decodeKey(in, child, depth + 1))
            return false;
        std::wstring folded = foldCase(child.name);
        key.subkeys.emplace(std::move(folded), std::move(child));
    }
    return true;
}

} // namespace

std::vector<uint8_t> encodeRegistry(const RegistryKey& root)
{
    std::vector<uint8_t> out(kRegistryFileMagic, kRegistryFileMagic + sizeof kRegistryFileMagic);
    encodeKey(out, root);
    return out;
}

std::optional<RegistryKey> decodeRegistry(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < sizeof kRegistryFileMagic || std::memcmp(bytes.data(), kRegistryFileMagic, sizeof kRegistryFileMagic) != 0)
        return std::nullopt;
    RegistryFileReader in(bytes);
    in.skip(sizeof kRegistryFileMagic);
    RegistryKey root;
    if (!decodeKey(in, root, 0) || !in.atEnd())
        return std::nullopt;
    return root;
}

} // namespace sim
