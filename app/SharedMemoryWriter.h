#pragma once
// The buffer in which the context-menu block is built, and its publishing as named shared
// memory for the shell extension. The buffer grows by whole units of the block format and is
// zeroed for every build; publishing seals and protects a copy, so the buffer always holds the
// plain bytes of the build under way. One thread at a time (the builder's lock).
#include "SharedMemory.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace VMK {

class SharedMemoryWriter {
public:
    // Transforms `bytes` bytes in place for readers in other processes; FALSE on failure.
    using ProtectFunction = std::function<BOOL(void* data, DWORD bytes)>;

    // Protection by CryptProtectMemory (cross-process) from Crypt32.dll.
    SharedMemoryWriter();
    explicit SharedMemoryWriter(ProtectFunction protect);
    // Unmaps the published block and frees the buffer.
    virtual ~SharedMemoryWriter();
    SharedMemoryWriter(const SharedMemoryWriter&) = delete;
    SharedMemoryWriter& operator=(const SharedMemoryWriter&) = delete;

    // Starts a new block: used length 0, every byte of the buffer zero and no failed write.
    void reset();
    // Appends little-endian values; false when the buffer could not grow. A failed write
    // leaves the block incomplete: publish then refuses it until the next reset.
    bool writeUInt16(uint16_t value);
    bool writeUInt32(uint32_t value);
    bool writeBytes(const void* bytes, size_t count) { return append(bytes, count); }
    // Overwrites four bytes already written at `offset`.
    void patchUInt32(size_t offset, uint32_t value);
    // Appends the UTF-16LE bytes of `text` (no terminator) and a 16-bit zero.
    bool writeString(std::string_view utf16le);
    size_t used() const noexcept { return m_used; }
    // Moves the used length back to an offset already written (to rewrite the header).
    void setUsed(size_t used) noexcept;
    size_t capacity() const noexcept { return m_capacity; }
    // The plain bytes written so far.
    const BYTE* data() const noexcept { return m_buffer; }

    // Publishes the whole buffer under `name` (see docs/context-menu-block.md): checksum,
    // scramble and protection on a copy, then, holding "<name>_locker", the section (and the
    // base section's announcement of a grown block) created and filled before the previously
    // published sections are let go. False, logged, with the previous block still published,
    // when a write of this block failed or any step fails.
    bool publish(const std::wstring& name);

private:
    // Adds at least `bytes` (rounded up to whole units) to the capacity; false when it failed.
    bool grow(size_t bytes);
    // Makes the allocation hold at least `bytes`, doubling it (up to the largest block) so that
    // a block grown unit by unit is not copied once per unit; false when it failed.
    bool reserve(size_t bytes);
    bool ensureRoom(size_t bytes);
    bool append(const void* bytes, size_t count);
    // A sealed and protected copy of `plain`; empty when the protection failed.
    std::vector<BYTE> sealedCopy(const BYTE* plain, size_t size);

    ProtectFunction m_protect;
    size_t m_used = 0;                 // bytes written of the current block
    size_t m_capacity = 0;             // the block's size, a whole number of units
    size_t m_reserved = 0;             // the buffer's allocated size, at least m_capacity
    bool m_writeFailed = false;        // a write since the last reset did not fit
    HGLOBAL m_memory = nullptr;        // the movable buffer
    BYTE* m_buffer = nullptr;          // locked while the writer lives
    std::vector<std::unique_ptr<SharedMemory>> m_published; // the sections last published
};

// The writer the context-menu builder owns.
class SharedMemoryWriter2 final : public SharedMemoryWriter {
public:
    using SharedMemoryWriter::SharedMemoryWriter;
};

} // namespace VMK
