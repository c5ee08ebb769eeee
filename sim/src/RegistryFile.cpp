/*
 * Encodes the registry tree as snapshot bytes and decodes them back: a layout marker, the tag,
 * then every key written depth-first with its values before its sub-keys. decodeRegistry accepts
 * both markers, leaves the tag at 0 for the untagged one and rejects any bytes left after the root
 * key.
 */
#include "RegistryFile.h"
#include "LittleEndianBytes.h"
#include "RegistryBytesReader.h"

#include "sim/Text.h"

#include <cstring>

namespace sim {
namespace {

constexpr char kRegistryFileMagic[8] = {'M', 'V', 'R', 'E', 'G', '0', '0', '2'};
constexpr char kUntaggedFileMagic[8] = {'M', 'V', 'R', 'E', 'G', '0', '0', '1'};
// Deeper than any real registry; stops a damaged file from recursing without end.
constexpr int kMaxDepth = 512;

// Sub-keys follow in the map's order, and each carries its own name, so decoding can rebuild the
// map's keys.
void encodeKey(std::vector<uint8_t>& out, const RegistryKey& key)
{
    put64(out, key.id);
    put64(out, key.lastWriteTime);
    putRegistryText(out, key.name);
    put32(out, static_cast<uint32_t>(key.values.size()));
    for (const RegistryValue& value : key.values) {
        putRegistryText(out, value.name);
        put32(out, value.type);
        putRegistryBytes(out, value.data);
    }
    put32(out, static_cast<uint32_t>(key.subkeys.size()));
    for (const auto& entry : key.subkeys)
        encodeKey(out, entry.second);
}

bool decodeKey(RegistryBytesReader& in, RegistryKey& key, int depth)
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
        // Sub-keys are keyed by their folded name; when two names fold alike, emplace keeps the
        // first and drops the second.
        std::wstring folded = foldCase(child.name);
        key.subkeys.emplace(std::move(folded), std::move(child));
    }
    return true;
}

} // namespace

void putRegistryBytes(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes)
{
    put32(out, static_cast<uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// The length counts UTF-16LE bytes, so "ab" is stored with length 4.
void putRegistryText(std::vector<uint8_t>& out, std::wstring_view text)
{
    putRegistryBytes(out, toUtf16le(text));
}

std::vector<uint8_t> encodeRegistry(const RegistryKey& root, uint64_t tag)
{
    std::vector<uint8_t> out(kRegistryFileMagic, kRegistryFileMagic + sizeof kRegistryFileMagic);
    put64(out, tag);
    encodeKey(out, root);
    return out;
}

std::optional<RegistrySnapshot> decodeRegistry(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < sizeof kRegistryFileMagic)
        return std::nullopt;
    const bool tagged = std::memcmp(bytes.data(), kRegistryFileMagic, sizeof kRegistryFileMagic) == 0;
    if (!tagged && std::memcmp(bytes.data(), kUntaggedFileMagic, sizeof kUntaggedFileMagic) != 0)
        return std::nullopt;
    RegistryBytesReader in(bytes.data(), bytes.size());
    // This cannot fail, because the size check above left at least the marker's eight bytes.
    in.skip(sizeof kRegistryFileMagic);
    RegistrySnapshot snapshot;
    // atEnd rejects trailing bytes, so bytes that decode hold exactly one tree.
    if ((tagged && !in.u64(snapshot.tag)) || !decodeKey(in, snapshot.root, 0) || !in.atEnd())
        return std::nullopt;
    return snapshot;
}

} // namespace sim
