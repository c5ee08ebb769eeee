/*
 * Builds and replays the registry journal: a header holding a marker and the snapshot tag, then
 * entries made of a 4-byte payload size, a 4-byte FNV-1a hash of the payload, and the payload's
 * records. RegistryChanges appends one record per edit to its buffer as the tree is changed, and
 * journalEntry wraps that buffer into an entry. replayJournal applies entries in file order and
 * stops at the first that is cut short or whose hash or records do not check. It reports how many
 * bytes it used and how many records found no key.
 */
#include "RegistryJournal.h"

#include "LittleEndianBytes.h"
#include "RegistryBytesReader.h"
#include "RegistryFile.h"
#include "sim/RegistryChanges.h"

#include <cstring>
#include <string>

namespace sim {
namespace {

constexpr char kJournalMagic[8] = {'M', 'V', 'R', 'J', 'N', 'L', '0', '1'};
// An entry's size and hash before its payload.
constexpr size_t kEntryHeadSize = 8;

enum RecordKind : uint8_t {
    kKeyWritten = 1,
    kValueWritten = 2,
    kValueRemoved = 3,
    kKeyRemoved = 4,
    kKeyCleared = 5,
};

// 32-bit FNV-1a over the payload, used only to tell a whole entry from a damaged or cut-short one.
uint32_t fnv1a(const uint8_t* bytes, size_t size)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 16777619u;
    }
    return hash;
}

// Every record starts with its kind byte, the number of names in its path, and the names from the
// root's child downward.
void putRecordHead(std::vector<uint8_t>& out, RecordKind kind, const RegistryChanges::KeyPath& path)
{
    out.push_back(kind);
    put32(out, static_cast<uint32_t>(path.size()));
    for (const std::wstring& name : path)
        putRegistryText(out, name);
}

// One decoded record; which fields count depends on the kind.
struct Record {
    uint8_t kind = 0;
    std::vector<std::wstring> path;
    uint64_t id = 0;
    uint64_t time = 0;
    RegistryValue value;
};

// The fields after the head depend on the kind and come in the order the RegistryChanges methods
// write them; an unknown kind fails the read.
bool readRecord(RegistryBytesReader& in, Record& record)
{
    uint32_t names = 0;
    if (!in.u8(record.kind) || !in.u32(names))
        return false;
    for (uint32_t i = 0; i < names; ++i) {
        std::wstring name;
        if (!in.text(name))
            return false;
        record.path.push_back(std::move(name));
    }
    switch (record.kind) {
    case kKeyWritten: return in.u64(record.id) && in.u64(record.time);
    case kValueWritten:
        return in.u64(record.time) && in.text(record.value.name) && in.u32(record.value.type) &&
               in.bytes(record.value.data);
    case kValueRemoved: return in.u64(record.time) && in.text(record.value.name);
    case kKeyRemoved:
    case kKeyCleared: return in.u64(record.time);
    default: return false;
    }
}

// Follows the first depth names from root and returns null as soon as one is missing.
RegistryKey* keyAt(RegistryKey& root, const std::vector<std::wstring>& path, size_t depth)
{
    RegistryKey* key = &root;
    for (size_t i = 0; key && i < depth; ++i)
        key = key->child(path[i]);
    return key;
}

// False when the record's key (or, for a key made or removed, its parent) is not there.
bool apply(RegistryKey& root, Record& record)
{
    const bool ofParent = record.kind == kKeyWritten || record.kind == kKeyRemoved;
    if (ofParent && record.path.empty())
        return false;
    // A key that is made or removed is found through its parent, while every other kind works on
    // the key itself; removing path A, B looks up A.
    RegistryKey* key = keyAt(root, record.path, ofParent ? record.path.size() - 1 : record.path.size());
    if (!key)
        return false;
    switch (record.kind) {
    case kKeyWritten: {
        // childOrNew keeps a key that already exists, so its id and time are set again to match
        // the writer's; the parent's time is left alone.
        RegistryKey& made = key->childOrNew(record.path.back(), record.id, record.time);
        made.id = record.id;
        made.lastWriteTime = record.time;
        return true;
    }
    case kValueWritten:
        key->setValue(record.value.name, record.value.type, std::move(record.value.data));
        break;
    case kValueRemoved: key->removeValue(record.value.name); break;
    case kKeyRemoved: key->removeChild(record.path.back()); break;
    case kKeyCleared:
        key->values.clear();
        key->subkeys.clear();
        break;
    }
    // For a removed key this is the parent's time, which keyRemoved recorded.
    key->lastWriteTime = record.time;
    return true;
}

} // namespace

void RegistryChanges::keyWritten(const KeyPath& path, const RegistryKey& key)
{
    putRecordHead(records_, kKeyWritten, path);
    put64(records_, key.id);
    put64(records_, key.lastWriteTime);
}

void RegistryChanges::valueWritten(const KeyPath& path, const RegistryKey& key, std::wstring_view name)
{
    // A value that is not on the key records nothing.
    const RegistryValue* value = key.value(name);
    if (!value)
        return;
    putRecordHead(records_, kValueWritten, path);
    put64(records_, key.lastWriteTime);
    putRegistryText(records_, value->name);
    put32(records_, value->type);
    putRegistryBytes(records_, value->data);
}

void RegistryChanges::valueRemoved(const KeyPath& path, const RegistryKey& key, std::wstring_view name)
{
    putRecordHead(records_, kValueRemoved, path);
    put64(records_, key.lastWriteTime);
    putRegistryText(records_, name);
}

void RegistryChanges::keyRemoved(const KeyPath& path, const RegistryKey& parent)
{
    putRecordHead(records_, kKeyRemoved, path);
    put64(records_, parent.lastWriteTime);
}

void RegistryChanges::keyCleared(const KeyPath& path, const RegistryKey& key)
{
    putRecordHead(records_, kKeyCleared, path);
    put64(records_, key.lastWriteTime);
}

std::vector<uint8_t> journalHeader(uint64_t tag)
{
    std::vector<uint8_t> out(kJournalMagic, kJournalMagic + sizeof kJournalMagic);
    put64(out, tag);
    return out;
}

std::optional<uint64_t> journalTag(const uint8_t* bytes, size_t size)
{
    if (size < kJournalHeaderSize || std::memcmp(bytes, kJournalMagic, sizeof kJournalMagic) != 0)
        return std::nullopt;
    RegistryBytesReader in(bytes + sizeof kJournalMagic, size - sizeof kJournalMagic);
    uint64_t tag = 0;
    in.u64(tag);
    return tag;
}

std::vector<uint8_t> journalEntry(const std::vector<uint8_t>& records)
{
    std::vector<uint8_t> out;
    out.reserve(kEntryHeadSize + records.size());
    put32(out, static_cast<uint32_t>(records.size()));
    put32(out, fnv1a(records.data(), records.size()));
    out.insert(out.end(), records.begin(), records.end());
    return out;
}

JournalReplay replayJournal(RegistryKey& root, const uint8_t* bytes, size_t size)
{
    JournalReplay replay;
    // Each pass needs at least the 8-byte head; fewer leftover bytes stay unconsumed.
    while (size - replay.consumed >= kEntryHeadSize) {
        RegistryBytesReader head(bytes + replay.consumed, kEntryHeadSize);
        uint32_t payloadSize = 0, hash = 0;
        head.u32(payloadSize);
        head.u32(hash);
        const uint8_t* payload = bytes + replay.consumed + kEntryHeadSize;
        // A payload longer than what remains, or one whose hash differs, ends replay there, and
        // earlier entries stay applied.
        if (size - replay.consumed - kEntryHeadSize < payloadSize || fnv1a(payload, payloadSize) != hash)
            break;
        // Every record is read before any is applied, so that an entry counts all or not at all.
        std::vector<Record> records;
        RegistryBytesReader in(payload, payloadSize);
        bool whole = true;
        while (whole && !in.atEnd()) {
            records.emplace_back();
            whole = readRecord(in, records.back());
        }
        if (!whole)
            break;
        for (Record& record : records)
            replay.skipped += apply(root, record) ? 0 : 1;
        // Entries of 18 and 12 bytes followed by 5 stray bytes give consumed 30.
        replay.consumed += kEntryHeadSize + payloadSize;
    }
    return replay;
}

} // namespace sim
