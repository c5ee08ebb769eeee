/*
 * Copies the context-menu block out of named shared memory and turns it back into plain bytes.
 * copyBlock takes the block's named mutex and copies the base section with copySection. It unseals
 * that copy to read its generation byte, and when the byte is above one it also copies the grown
 * section of that many units before releasing the mutex. The grown copy is unsealed only after the
 * release. The first failure's status and text travel back in the BlockCopy result; a failed
 * section copy leaves its text in detail while the status stays noBlock or becomes
 * badAnnouncement.
 */
#include "BlockCopy.h"

#include <ContextMenuBlockFormat.h>

#include <windows.h>
#include <dpapi.h>

#include <cstring>

namespace reader {
namespace {

using namespace VMK::ContextMenuBlock;

// The first `size` bytes of the section `name`; empty when it cannot be opened or is smaller.
std::vector<uint8_t> copySection(const std::wstring& name, size_t size, std::string& detail)
{
    // Only opens a section someone already created; a name with no section fails here and the
    // error code goes into detail.
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
    if (!mapping) {
        detail = "section not opened: " + std::to_string(GetLastError());
        return {};
    }
    std::vector<uint8_t> bytes;
    // The view's bytes are copied into the vector so the view can be unmapped and the handle
    // closed before the caller works on them.
    if (const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, size)) {
        bytes.assign(static_cast<const uint8_t*>(view), static_cast<const uint8_t*>(view) + size);
        UnmapViewOfFile(view);
    } else {
        detail = "section not mapped: " + std::to_string(GetLastError());
    }
    CloseHandle(mapping);
    return bytes;
}

// Removes the protection and the scramble; checks the checksum.
BlockCopy::Status unseal(std::vector<uint8_t>& block, std::string& detail)
{
    // Decrypts in place with the cross-process flag, so the writer must have protected the block
    // the same way, and the size must be a multiple of CRYPTPROTECTMEMORY_BLOCK_SIZE.
    if (!CryptUnprotectMemory(block.data(), static_cast<DWORD>(block.size()), CRYPTPROTECTMEMORY_CROSS_PROCESS)) {
        detail = "not unprotected: " + std::to_string(GetLastError());
        return BlockCopy::Status::notUnprotected;
    }
    // The same scramble call removes the scramble; it runs over the whole block, last byte
    // included.
    scramble(block.data(), block.size());
    // The last byte is compared with checksumOf over the whole buffer; callers pass only non-empty
    // blocks, since back() needs one byte.
    if (checksumOf(block.data(), block.size()) != block.back()) {
        detail = "checksum mismatch";
        return BlockCopy::Status::badChecksum;
    }
    return BlockCopy::Status::ok;
}

} // namespace

// One attempt per call: the result keeps its defaults (noBlock, one unit) until a step changes
// them.
BlockCopy copyBlock(const std::wstring& baseName)
{
    BlockCopy copy;
    // CreateMutexW opens the mutex when the writer has made it and creates it otherwise, so a
    // missing writer shows up later, when the section cannot be opened.
    HANDLE locker = CreateMutexW(nullptr, FALSE, (baseName + kLockerSuffix).c_str());
    if (!locker) {
        copy.detail = "mutex not opened: " + std::to_string(GetLastError());
        return copy;
    }
    // WAIT_ABANDONED still hands ownership over, so it counts as a successful wait; only a timeout
    // or a failure after kLockerWaitMs gives lockerTimedOut.
    const DWORD waited = WaitForSingleObject(locker, kLockerWaitMs);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(locker);
        copy.status = BlockCopy::Status::lockerTimedOut;
        return copy;
    }
    // The base block may announce a grown one: both are copied under one hold of the mutex.
    std::vector<uint8_t> grown;
    std::vector<uint8_t> base = copySection(baseName, kUnitSize, copy.detail);
    if (!base.empty())
        copy.status = unseal(base, copy.detail);
    // The generation byte is read only from a base that unsealed ok; 0 or 1 means the base is the
    // whole block.
    if (!base.empty() && copy.status == BlockCopy::Status::ok && base[kGenerationOffset] > 1) {
        copy.units = base[kGenerationOffset];
        // The grown section is named by sectionName from the unit count and copied at units *
        // kUnitSize bytes, e.g. generation 3 copies three units.
        grown = copySection(sectionName(baseName, copy.units), copy.units * kUnitSize, copy.detail);
    }
    // Released before the grown block is unsealed: both copies are already private, so decryption
    // and the checksum run without the lock.
    ReleaseMutex(locker);
    CloseHandle(locker);

    if (base.empty() || copy.status != BlockCopy::Status::ok)
        return copy;
    if (copy.units <= 1) {
        copy.bytes = std::move(base);
        return copy;
    }
    // An announced grown section that could not be copied gives badAnnouncement even though the
    // base checked out; detail holds the copy error.
    if (grown.empty()) {
        copy.status = BlockCopy::Status::badAnnouncement;
        return copy;
    }
    // The grown block's own unseal status replaces the base's ok, and its bytes are moved into the
    // result whatever that status is.
    copy.status = unseal(grown, copy.detail);
    copy.bytes = std::move(grown);
    return copy;
}

} // namespace reader
